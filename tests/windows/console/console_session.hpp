#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace pelmora::testing {

// pelmora.exe in a console of its own, driven as a person at the keyboard
// would: key records go into its console's input (modifiers alone, Ctrl-C
// as a key and Ctrl-Break included, which no terminal can send) and the
// screen is read back cell by cell. The driver stays attached to the
// console, so that what the program leaves behind can be read after it has
// ended.
class ConsoleSession {
 public:
  ConsoleSession(const std::filesystem::path& program, const std::filesystem::path& folder);
  // Any command line, the program's among others ("cmd /c ... > file");
  // standard input and output are the console's unless handles (which must
  // be inheritable) are given.
  ConsoleSession(std::wstring commandLine, const std::filesystem::path& folder,
                 HANDLE input = nullptr, HANDLE output = nullptr, bool attachNow = true);
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  // A key pressed and let go, with the character it types (0 for none) and
  // the console's modifier state bits.
  void press(WORD virtualKey, wchar_t character = 0, DWORD modifiers = 0);
  // A key that goes down and stays down (a modifier alone).
  void hold(WORD virtualKey, DWORD modifiers);
  void release(WORD virtualKey);
  void type(std::wstring_view text);

  // The visible window's lines, trailing blanks removed, as code page 437
  // glyphs turned into UTF-16.
  std::vector<std::wstring> lines();
  std::wstring text();
  // Waits until the screen shows `wanted`; false after the timeout.
  bool waitFor(std::wstring_view wanted,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));
  // Waits until the screen no longer shows `gone`; false after the timeout.
  bool waitForGone(std::wstring_view gone,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));
  // Waits for the program to end; its exit status, or -1 on a timeout.
  int exitStatus(std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));

  // Leaves the console and comes back to it: while the driver is away, the
  // program has the console to itself, as a double-clicked one has.
  void detach();
  void attach();
  // Types keys and leaves before the program can take them: its first
  // thread is held while they are typed and the driver leaves, so that the
  // program sees the console its own, as a double-clicked one is, when the
  // keys end it, however slowly the machine runs either.
  void typeAndLeave(std::wstring_view text);
  // Comes back once the console shows `wanted`, looking only while the
  // program's first thread is held and leaving before it goes on, so that
  // the program never finds the driver on its console until then: a
  // program that asks whether the console is its own alone gets the answer
  // a double-clicked one gets, however slowly it runs. False when the
  // program ended or the timeout passed first.
  bool comeBackOnceShown(std::wstring_view wanted,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(60000));

  DWORD inputMode();
  CONSOLE_CURSOR_INFO cursor();

 private:
  void write(const INPUT_RECORD& record);
  bool tryAttach();

  PROCESS_INFORMATION process_{};
  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE output_ = INVALID_HANDLE_VALUE;
};

}  // namespace pelmora::testing
