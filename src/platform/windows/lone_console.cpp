#include "platform/windows/lone_console.hpp"

#include <cstdlib>
#include <string_view>

namespace pelmora {

namespace {

constexpr std::wstring_view CloseLine = L"Press any key to close this window.";

HANDLE openConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// The line goes below whatever the program left on the screen.
void showCloseLine(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  DWORD written = 0;
  if (GetConsoleScreenBufferInfo(output, &info) && info.dwCursorPosition.X != 0) {
    WriteConsoleW(output, L"\r\n", 2, &written, nullptr);
  }
  WriteConsoleW(output, CloseLine.data(), static_cast<DWORD>(CloseLine.size()), &written, nullptr);
}

// Keys typed before the line was shown were meant for something else.
void awaitKeyDown(HANDLE input, HANDLE interrupt) {
  FlushConsoleInputBuffer(input);
  const HANDLE waits[] = {input, interrupt};
  const DWORD count = interrupt != nullptr ? 2 : 1;
  for (;;) {
    if (WaitForMultipleObjects(count, waits, FALSE, INFINITE) != WAIT_OBJECT_0) return;
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(input, &record, 1, &got) || got == 0) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

}  // namespace

// The console has no window of its own where it is a terminal's (wine's
// in a Linux terminal): the terminal stays when the program ends.
bool consoleClosesWithProgram() {
  DWORD processes[2];
  return GetConsoleWindow() != nullptr && GetConsoleProcessList(processes, 2) == 1;
}

void waitToClose(HANDLE interrupt) {
  const HANDLE input = openConsole(L"CONIN$");
  const HANDLE output = openConsole(L"CONOUT$");
  DWORD foundMode = 0;
  if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE &&
      GetConsoleMode(input, &foundMode)) {
    showCloseLine(output);
    // Keys one by one, unechoed; Ctrl-C among them, as a key.
    SetConsoleMode(input,
                   foundMode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT));
    awaitKeyDown(input, interrupt);
    SetConsoleMode(input, foundMode);
    DWORD written = 0;
    WriteConsoleW(output, L"\r\n", 2, &written, nullptr);
  }
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
}

void LoneConsoleProcess::exit(int status) {
  if (!endKeyTaken_ && consoleClosesWithProgram()) waitToClose(interrupt_);
  process_.exit(status);
  std::abort();  // exit() never comes back; this keeps the promise if it did
}

void LoneConsoleProcess::endAsAsked(const EndRequest& request) {
  process_.endAsAsked(request);
  std::abort();
}

}  // namespace pelmora
