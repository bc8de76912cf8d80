// The program on Windows: the console's pieces wired to the console, the
// file service and the dialogue.

#include <windows.h>

#include <string>
#include <vector>

#include "cli/command_line.hpp"

#include "dialogue/dialogue.hpp"
#include "platform/windows/batch_ends.hpp"
#include "platform/windows/command_arguments.hpp"
#include "platform/windows/console_display.hpp"
#include "platform/windows/console_keyboard.hpp"
#include "platform/windows/control_events.hpp"
#include "platform/windows/guide_path.hpp"
#include "platform/windows/handle_output.hpp"
#include "platform/windows/line_end_output.hpp"
#include "platform/windows/lone_console.hpp"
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

// The command-line forms, on the standard streams, with Windows' forms:
// paths shown with backslashes, patterns expanded by the program, lines ending in
// CR LF; a console shows UTF-8 for the run and gets its code page back,
// however the run ends.
int runWithArguments(int argc, wchar_t** argv) {
  const std::vector<std::string> arguments = pelmora::windows::commandArguments(argc, argv);
  const UINT foundCodePage = GetConsoleOutputCP();
  pelmora::BatchEnds ends(foundCodePage);
  const bool console = pelmora::isConsole(GetStdHandle(STD_OUTPUT_HANDLE)) ||
                       pelmora::isConsole(GetStdHandle(STD_ERROR_HANDLE));
  if (console) SetConsoleOutputCP(CP_UTF8);
  pelmora::WindowsFileSystem fileSystem;
  pelmora::HandleOutput outHandle(GetStdHandle(STD_OUTPUT_HANDLE));
  pelmora::HandleOutput errHandle(GetStdHandle(STD_ERROR_HANDLE));
  pelmora::LineEndOutput out(outHandle);
  pelmora::LineEndOutput err(errHandle);
  const int status = pelmora::runCommandLine(
      arguments, fileSystem, out, err,
      pelmora::HostConventions{'\\', true, false, pelmora::installedGuidePath()});
  if (pelmora::consoleClosesWithProgram()) pelmora::waitToClose(nullptr);
  // Windows has no signal for a closed pipe: a listing whose reader has
  // gone ends quietly, with the status of a failure.
  return status == pelmora::ReaderHasGone ? pelmora::SomeFailed : status;
}

}  // namespace

// Patterns in the arguments are expanded by the program itself, the same way
// for every form: the runtime's own expansion stays off.
extern "C" {
int _dowildcard = 0;
}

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
  // With neither stream on the console (`pelmora < in.txt > out.txt`), the
  // console belongs to the shell: it is neither drawn on nor read, and its
  // modes stay as they are. Ctrl-C there still comes, as a control event.
  const bool consoleUsed = streams.inputIsConsole() || streams.outputIsConsole();
  ConsoleDisplay display(consoleUsed ? consoleHandle(streams.output(), L"CONOUT$")
                                     : INVALID_HANDLE_VALUE);
  PerformanceClock clock;
  ConsoleKeyboard keyboard(
      consoleUsed ? consoleHandle(streams.input(), L"CONIN$") : INVALID_HANDLE_VALUE, clock,
      events);
  WindowsFileSystem fileSystem;
  WindowsProcess system;
  LoneConsoleProcess process(system, events.event());
  const Platform platform{
      display, keyboard, clock, streams, fileSystem, process, installedGuidePath()};

  runOn(platform);
}
