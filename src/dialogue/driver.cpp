#include <new>

#include "dialogue/dialogue.hpp"
#include "dialogue/error_trap.hpp"

namespace pelmora {

void runProgram(Console& console, FileService& files) {
  ErrorTrap trap(console, files);
  try {
    trap.arm();
    MainMenu(console, files);
  } catch (const RunTimeFailure& failure) {
    trap.handle(failure);
  }
}

void runOn(const Platform& platform) {
  Console console(platform);
  FileService files(platform.files);
  console.addEndStep([&files] { files.CloseAll(); });
  try {
    runProgram(console, files);
  } catch (const RunTimeFailure& failure) {
    console.endProgram(EndReason::Failure, describe(failure.kind()));
  } catch (const std::bad_alloc&) {
    console.endProgram(EndReason::Failure, describe(FailureKind::OutOfMemory));
  } catch (const EndRequest& request) {
    console.endOnRequest(request);
  }
}

}  // namespace pelmora
