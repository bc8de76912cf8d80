/*
 * Starts a command in a new console, joins the calling process to that console, then feeds it key
 * records and reads its screen back as text. Typing goes through the input handle and screen
 * reading through the output handle, and both are usable only between attaching and detaching.
 * Waiting for the exit status needs just the process handle, so it also works while detached. A
 * process can belong to one console at a time, which is why attaching first frees the current one.
 */
#include "console_session.hpp"

#include <stdexcept>
#include <thread>

namespace pelmora::testing {

namespace {

using namespace std::chrono_literals;

// CONIN$ and CONOUT$ name whichever console the calling process is attached to at that moment, so
// this must follow a successful AttachConsole.
HANDLE openConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

INPUT_RECORD keyRecord(bool down, WORD virtualKey, wchar_t character, DWORD modifiers) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  key.bKeyDown = down;
  key.wRepeatCount = 1;
  key.wVirtualKeyCode = virtualKey;
  key.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  key.uChar.UnicodeChar = character;
  key.dwControlKeyState = modifiers;
  return record;
}

}  // namespace

ConsoleSession::ConsoleSession(const std::filesystem::path& program,
                               const std::filesystem::path& folder)
    : ConsoleSession(L"\"" + program.wstring() + L"\"", folder) {}

// The command is taken by value because CreateProcessW may write into the command-line buffer it
// is given.
ConsoleSession::ConsoleSession(std::wstring command, const std::filesystem::path& folder,
                               HANDLE input, HANDLE output, bool attachNow) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  const bool redirected = input != nullptr || output != nullptr;
  if (redirected) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
  }
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, redirected, CREATE_NEW_CONSOLE,
                      nullptr, folder.wstring().c_str(), &startup, &process_)) {
    throw std::runtime_error("cannot start the program: error " + std::to_string(GetLastError()));
  }
  if (attachNow) attach();
}

void ConsoleSession::attach() {
  // The new console takes a moment to exist.
  FreeConsole();
  // Up to 600 tries 25 ms apart, so about 15 seconds. Running out is not reported here; it shows
  // when the console handles fail to open below.
  for (int attempt = 0; attempt < 600 && !AttachConsole(process_.dwProcessId); ++attempt) {
    std::this_thread::sleep_for(25ms);
  }
  input_ = openConsole(L"CONIN$");
  output_ = openConsole(L"CONOUT$");
  if (input_ == INVALID_HANDLE_VALUE || output_ == INVALID_HANDLE_VALUE) {
    // When the constructor called this, the throw means no destructor runs, so the program has to
    // be ended here.
    TerminateProcess(process_.hProcess, 99);
    throw std::runtime_error("cannot attach to the program's console");
  }
}

void ConsoleSession::detach() {
  CloseHandle(input_);
  CloseHandle(output_);
  // The invalid value marks the session as detached; comeBackOnceShown relies on it to know
  // whether there is anything to leave.
  input_ = output_ = INVALID_HANDLE_VALUE;
  FreeConsole();
}

void ConsoleSession::typeAndLeave(std::wstring_view text) {
  if (SuspendThread(process_.hThread) == static_cast<DWORD>(-1)) {
    throw std::runtime_error("cannot hold the program: error " + std::to_string(GetLastError()));
  }
  // The keys need the open input handle, so typing comes before detaching, and the thread resumes
  // only once both are done.
  type(text);
  detach();
  ResumeThread(process_.hThread);
}

// One attempt, without waiting. On failure both handles are left invalid, provided the session was
// detached beforehand.
bool ConsoleSession::tryAttach() {
  FreeConsole();
  if (!AttachConsole(process_.dwProcessId)) return false;
  input_ = openConsole(L"CONIN$");
  output_ = openConsole(L"CONOUT$");
  if (input_ != INVALID_HANDLE_VALUE && output_ != INVALID_HANDLE_VALUE) return true;
  detach();
  return false;
}

bool ConsoleSession::comeBackOnceShown(std::wstring_view wanted,
                                       std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (SuspendThread(process_.hThread) == static_cast<DWORD>(-1)) return false;
    const bool shown = tryAttach() && text().find(wanted) != std::wstring::npos;
    // Reached while still attached only if the attach worked but the text was absent; a failed
    // tryAttach has already cleaned up.
    if (!shown && input_ != INVALID_HANDLE_VALUE) detach();
    ResumeThread(process_.hThread);
    if (shown) return true;
    // The 100 ms wait is also the pause between looks, during which the program runs freely.
    if (WaitForSingleObject(process_.hProcess, 100) == WAIT_OBJECT_0) return false;
  }
  return false;
}

ConsoleSession::~ConsoleSession() {
  if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process_.hProcess, 99);
  }
  CloseHandle(input_);
  CloseHandle(output_);
  FreeConsole();
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

void ConsoleSession::write(const INPUT_RECORD& record) {
  DWORD written = 0;
  WriteConsoleInputW(input_, &record, 1, &written);
}

void ConsoleSession::press(WORD virtualKey, wchar_t character, DWORD modifiers) {
  write(keyRecord(true, virtualKey, character, modifiers));
  write(keyRecord(false, virtualKey, character, modifiers));
}

void ConsoleSession::hold(WORD virtualKey, DWORD modifiers) {
  write(keyRecord(true, virtualKey, 0, modifiers));
}

void ConsoleSession::release(WORD virtualKey) {
  write(keyRecord(false, virtualKey, 0, 0));
}

void ConsoleSession::type(std::wstring_view text) {
  for (wchar_t c : text) {
    if (c == L'\r') {
      press(VK_RETURN, L'\r');
      continue;
    }
    // The low byte is the virtual key and bit 0x100 means Shift: on a US layout 'A' gives 0x141,
    // so key 0x41 with SHIFT_PRESSED. A character the layout lacks gives -1 and is sent as key 0,
    // still carrying the character.
    const SHORT scan = VkKeyScanW(c);
    const WORD virtualKey = scan == -1 ? 0 : static_cast<WORD>(scan & 0xFF);
    const DWORD modifiers = (scan != -1 && (scan & 0x100)) ? SHIFT_PRESSED : 0;
    press(virtualKey, c, modifiers);
  }
}

std::vector<std::wstring> ConsoleSession::lines() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  std::vector<std::wstring> result;
  if (!GetConsoleScreenBufferInfo(output_, &info)) return result;
  // The window's edges are inclusive: columns 0 to 79 make a width of 80.
  const SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  const SHORT height = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width) * height);
  SMALL_RECT area = info.srWindow;
  ReadConsoleOutputW(output_, cells.data(), COORD{width, height}, COORD{0, 0}, &area);
  for (SHORT y = 0; y < height; ++y) {
    std::wstring line;
    for (SHORT x = 0; x < width; ++x) line += cells[y * width + x].Char.UnicodeChar;
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(L' ') + 1);
    result.push_back(line);
  }
  return result;
}

std::wstring ConsoleSession::text() {
  std::vector<std::wstring> all = lines();
  while (!all.empty() && all.back().empty()) all.pop_back();
  std::wstring joined;
  // Every line ends in a newline, so a wanted text may span rows if it contains L'\n' between
  // them.
  for (const std::wstring& line : all) joined += line + L'\n';
  return joined;
}

bool ConsoleSession::waitFor(std::wstring_view wanted, std::chrono::milliseconds timeout) {
  // The screen's lines are read without their trailing blanks.
  while (wanted.ends_with(L' ')) wanted.remove_suffix(1);
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    if (text().find(wanted) != std::wstring::npos) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

bool ConsoleSession::waitForGone(std::wstring_view gone, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    if (text().find(gone) == std::wstring::npos) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

int ConsoleSession::exitStatus(std::chrono::milliseconds timeout) {
  if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) !=
      WAIT_OBJECT_0) {
    return -1;
  }
  DWORD status = 0;
  GetExitCodeProcess(process_.hProcess, &status);
  // Codes above 0x7FFFFFFF come out negative: an access violation, 0xC0000005, reads as
  // -1073741819.
  return static_cast<int>(status);
}

DWORD ConsoleSession::inputMode() {
  DWORD mode = 0;
  GetConsoleMode(input_, &mode);
  return mode;
}

CONSOLE_CURSOR_INFO ConsoleSession::cursor() {
  CONSOLE_CURSOR_INFO info{};
  GetConsoleCursorInfo(output_, &info);
  return info;
}

}  // namespace pelmora::testing
