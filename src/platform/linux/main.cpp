// The program on Linux: the platform's pieces wired to the console, the file
// service and the dialogue.

#include <csignal>
#include <new>

#include "console/console.hpp"
#include "console/run_time_failure.hpp"
#include "dialogue/dialogue.hpp"
#include "mapfile/file_service.hpp"
#include "platform/linux/linux_platform.hpp"

int main() {
  using namespace pelmora;
  // A reader that goes away must not end the program before it has
  // restored the terminal; the lost output is simply not noticed.
  std::signal(SIGPIPE, SIG_IGN);

  LinuxPlatform host;
  const Platform& platform = host.platform();

  Console console(platform);
  FileService files(host.fileSystem());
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
