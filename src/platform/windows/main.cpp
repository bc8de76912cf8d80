// The program on Windows: the console's pieces wired to the console, the
// file service and the dialogue.

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.hpp"

#include "dialogue/dialogue.hpp"
#include "platform/windows/batch_ends.hpp"
#include "platform/windows/code_page_output.hpp"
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

// A file or a pipe is read back by the console's own tools (type, more,
// find), which take it in the console's output code page as found; with no
// console at all, nothing says which code page the reader uses, and UTF-8
// holds every name.
UINT redirectedTextCodePage(UINT foundCodePage) {
  const HANDLE console = consoleHandle(INVALID_HANDLE_VALUE, L"CONOUT$");
  if (console == INVALID_HANDLE_VALUE) return CP_UTF8;
  CloseHandle(console);
  return foundCodePage != 0 ? foundCodePage : CP_UTF8;
}

// Standard output for --preview: always drawn as text here, the console's
// colours not being used, with the environment's words on its size.
pelmora::OutputTerminal textOutput() {
  pelmora::OutputTerminal output;
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  output.noColor = true;
  output.columns = variable("COLUMNS");
  output.lines = variable("LINES");
  return output;
}

// The command-line forms, on the standard streams, with Windows' forms:
// paths shown with backslashes, patterns expanded by the program, lines ending in
// CR LF; a console shows UTF-8 for the run and gets its code page back,
// however the run ends.
int runWithArguments(const std::vector<std::string>& arguments) {
  const UINT foundCodePage = GetConsoleOutputCP();
  pelmora::BatchEnds ends(foundCodePage);
  const HANDLE standardOut = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE standardErr = GetStdHandle(STD_ERROR_HANDLE);
  const bool console = pelmora::isConsole(standardOut) || pelmora::isConsole(standardErr);
  if (console) SetConsoleOutputCP(CP_UTF8);
  const UINT redirectedCodePage = redirectedTextCodePage(foundCodePage);
  pelmora::WindowsFileSystem fileSystem;
  pelmora::HandleOutput outHandle(standardOut);
  pelmora::HandleOutput errHandle(standardErr);
  pelmora::CodePageOutput outText(outHandle,
                                  pelmora::isConsole(standardOut) ? CP_UTF8 : redirectedCodePage);
  pelmora::CodePageOutput errText(errHandle,
                                  pelmora::isConsole(standardErr) ? CP_UTF8 : redirectedCodePage);
  pelmora::LineEndOutput out(outText);
  pelmora::LineEndOutput err(errText);
  const int status = pelmora::runCommandLine(
      arguments, fileSystem, out, err,
      pelmora::HostConventions{'\\', true, false, pelmora::installedGuidePath,
                               pelmora::ArgumentStyle::Windows, textOutput()});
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

  // A map named alone (a map dropped on the program) opens at its terrain
  // screen; any other arguments are a plain command on the standard
  // streams, and none of what follows, which takes over the console, is set
  // up.
  const std::vector<std::string> arguments = windows::commandArguments(argc, argv);
  const std::optional<std::string> map =
      pelmora::mapToOpen(arguments, pelmora::ArgumentStyle::Windows);
  if (argc > 1 && !map) return runWithArguments(arguments);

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
  const Platform platform{display, keyboard,          clock, streams, fileSystem,
                          process, installedGuidePath};

  if (map) runOn(platform, *map);
  runOn(platform);
}
