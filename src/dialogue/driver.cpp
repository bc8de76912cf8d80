#include "dialogue/dialogue.hpp"
#include "dialogue/error_trap.hpp"

namespace pelmora {

void runProgram(Console& console, FileService& files) {
  ErrorTrap trap(console);
  try {
    trap.arm();
    MainMenu(console, files);
  } catch (const RunTimeFailure& failure) {
    trap.handle(failure);
  }
}

}  // namespace pelmora
