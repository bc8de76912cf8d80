#include <new>

#include "dialogue/dialogue.hpp"
#include "dialogue/error_trap.hpp"

namespace pelmora {

namespace {

// The dialogue from `start` on, under the error trap.
template <typename Start>
[[noreturn]] void runTrapped(Console& console, FileService& files, Start start) {
  ErrorTrap trap(console, files);
  try {
    trap.arm();
    start();
  } catch (const RunTimeFailure& failure) {
    trap.handle(failure);
  }
  // Every way out of the dialogue and of the trap is the program's end.
  __builtin_unreachable();
}

// The program's end for what the trap cannot take.
template <typename Run>
[[noreturn]] void runToTheEnd(const Platform& platform, Run run) {
  Console console(platform);
  FileService files(platform.files);
  console.addEndStep([&files] { files.CloseAll(); });
  try {
    run(console, files);
  } catch (const RunTimeFailure& failure) {
    console.endProgram(EndReason::Failure, describe(failure.kind()));
  } catch (const std::bad_alloc&) {
    console.endProgram(EndReason::Failure, describe(FailureKind::OutOfMemory));
  } catch (const EndRequest& request) {
    console.endOnRequest(request);
  }
  __builtin_unreachable();
}

}  // namespace

void runProgram(Console& console, FileService& files) {
  runTrapped(console, files, [&] { MainMenu(console, files); });
}

void runProgramOn(Console& console, FileService& files, const std::string& path) {
  runTrapped(console, files, [&] { TerrainChangeOfPath(console, files, path); });
}

void runOn(const Platform& platform) {
  runToTheEnd(platform, [](Console& console, FileService& files) { runProgram(console, files); });
}

void runOn(const Platform& platform, const std::string& path) {
  runToTheEnd(platform, [&path](Console& console, FileService& files) {
    runProgramOn(console, files, path);
  });
}

}  // namespace pelmora
