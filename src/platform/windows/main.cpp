// The program on Windows: the console's pieces wired to the console, the
// file service and the dialogue.

#include <windows.h>

#include <algorithm>

#include <string>
#include <vector>

#include "cli/command_line.hpp"

#include "dialogue/dialogue.hpp"
#include "platform/windows/console_display.hpp"
#include "platform/windows/console_keyboard.hpp"
#include "platform/windows/control_events.hpp"
#include "platform/windows/handle_output.hpp"
#include "platform/windows/wide_text.hpp"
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

// The command-line forms. Paths are handed on with '/' between their parts,
// the form the program reasons in (the system takes it as well), and the
// output goes straight to the handles with the same bytes as on Linux: UTF-8
// names, lines ending in a line feed; a console shows UTF-8 for the run and
// gets its code page back.
int runWithArguments(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    std::string argument = pelmora::windows::narrowed(argv[i]);
    std::replace(argument.begin(), argument.end(), '\\', '/');
    arguments.push_back(argument);
  }
  const UINT foundCodePage = GetConsoleOutputCP();
  const bool console = pelmora::isConsole(GetStdHandle(STD_OUTPUT_HANDLE)) ||
                       pelmora::isConsole(GetStdHandle(STD_ERROR_HANDLE));
  if (console) SetConsoleOutputCP(CP_UTF8);
  pelmora::WindowsFileSystem fileSystem;
  pelmora::HandleOutput out(GetStdHandle(STD_OUTPUT_HANDLE));
  pelmora::HandleOutput err(GetStdHandle(STD_ERROR_HANDLE));
  const int status = pelmora::runCommandLine(arguments, fileSystem, out, err);
  if (console) SetConsoleOutputCP(foundCodePage);
  return status;
}

}  // namespace

// The wide entry: the arguments come as the system has them, in UTF-16,
// whatever the console's code page.
int wmain(int argc, wchar_t** argv) {
  using namespace pelmora;
  // No error box of the system's may wait for a key instead of the program:
  // a drive that is not ready fails the open at once.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

  // With arguments, a plain command on the standard streams: none of what
  // follows, which takes over the console, is set up.
  if (argc > 1) return runWithArguments(argc, argv);

  ControlEvents events;
  WindowsStreams streams(events.event());
  ConsoleDisplay display(consoleHandle(streams.output(), L"CONOUT$"));
  PerformanceClock clock;
  ConsoleKeyboard keyboard(consoleHandle(streams.input(), L"CONIN$"), clock, events);
  WindowsFileSystem fileSystem;
  WindowsProcess process;
  const Platform platform{display, keyboard, clock, streams, fileSystem, process};

  runOn(platform);
}
