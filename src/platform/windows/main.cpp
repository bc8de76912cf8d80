// The program on Windows: the console's pieces wired to the console, the
// file service and the dialogue.

#include <windows.h>

#include <new>

#include "console/console.hpp"
#include "console/run_time_failure.hpp"
#include "dialogue/dialogue.hpp"
#include "mapfile/file_service.hpp"
#include "platform/windows/console_display.hpp"
#include "platform/windows/console_keyboard.hpp"
#include "platform/windows/control_events.hpp"
#include "platform/windows/windows_file_system.hpp"
#include "platform/windows/windows_streams.hpp"
#include "platform/windows/windows_system.hpp"

namespace {

// The console itself, also when standard input or output is redirected:
// the keyboard and the display stay the console's.
HANDLE consoleHandle(HANDLE standard, const wchar_t* name) {
  if (pelmora::isConsole(standard)) return standard;
  const HANDLE opened =
      CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  return pelmora::isConsole(opened) ? opened : INVALID_HANDLE_VALUE;
}

}  // namespace

int main() {
  using namespace pelmora;
  // No error box of the system's may wait for a key instead of the program:
  // a drive that is not ready fails the open at once.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

  ControlEvents events;
  WindowsStreams streams;
  ConsoleDisplay display(consoleHandle(streams.output(), L"CONOUT$"));
  PerformanceClock clock;
  ConsoleKeyboard keyboard(consoleHandle(streams.input(), L"CONIN$"), clock, events);
  WindowsFileSystem fileSystem;
  WindowsProcess process;
  const Platform platform{display, keyboard, clock, streams, fileSystem, process};

  Console console(platform);
  FileService files(fileSystem);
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
