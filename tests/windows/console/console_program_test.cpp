#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "console_session.hpp"
#include "support/temp_folder.hpp"

namespace pelmora::testing {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path Program = PELMORA_PROGRAM;

std::string bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::wstring MenuPrompt = L"What is your choice? ";
const std::wstring TrapMessage =
    L"An error has occured.  Please consult PELMORA.TXT for more\n"
    L"information on how to resolve this problem.";

class ConsoleProgram : public ::testing::Test {
 protected:
  void SetUp() override { map = folder.copyMap("islands.pud", "isl.pud"); }

  TempFolder folder;
  std::string map;
  ConsoleSession session{Program, folder.path()};
};

TEST_F(ConsoleProgram, TheWholeJobOnARealMap) {
  ASSERT_TRUE(session.waitFor(MenuPrompt)) << session.text();
  EXPECT_EQ(session.text(),
            L"Pelmora v1.0\n"
            L"Written by the Pelmora developers\n"
            L"Copyright (c) 2026 the Pelmora developers.  All rights reserved.\n"
            L"\n"
            L"Main Menu\n"
            L"\n"
            L"(1) Change Terrain Type\n"
            L"(2) Quit Program\n"
            L"\n"
            L"What is your choice?\n");
  const std::string before = bytesOf(map);
  session.type(L"1\r");
  ASSERT_TRUE(session.waitFor(L"Enter the name of the PUD file to change: ")) << session.text();
  session.type(L"isl.pud\r");
  ASSERT_TRUE(session.waitFor(L"What type of terrain do you want? ")) << session.text();
  EXPECT_NE(session.text().find(L"The current terrain type is Winter."), std::wstring::npos)
      << session.text();
  EXPECT_EQ(session.text(),
            L"The current terrain type is Winter.\n"
            L"\n"
            L"Terrain List\n"
            L"\n"
            L"(1) Forest\n"
            L"(2) Winter\n"
            L"(3) Wasteland\n"
            L"(4) Swampland\n"
            L"\n"
            L"What type of terrain do you want?\n");
  session.type(L"4\r");
  ASSERT_TRUE(session.waitFor(L"Terrain successfully changed to Swampland!")) << session.text();
  EXPECT_EQ(session.exitStatus(), 0);

  std::string expected = before;
  expected[106] = 3;
  EXPECT_EQ(bytesOf(map), expected);
}

// What the end must give back, as a new console has it: keys read as lines
// with echo and Ctrl-C as an interruption, and a visible cursor.
constexpr DWORD LineModes = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;

TEST_F(ConsoleProgram, QuittingLeavesTheScreenAndGivesTheConsoleBack) {
  ASSERT_TRUE(session.waitFor(MenuPrompt)) << session.text();
  const DWORD foundModes = LineModes;  // a new console's
  // While the program reads keys, they come one by one and unechoed.
  EXPECT_EQ(session.inputMode() & LineModes, 0u);
  session.type(L"2\r");
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_EQ(session.inputMode() & LineModes, foundModes);
  EXPECT_TRUE(session.cursor().bVisible);
  // The last screen stays as it was, the reply included.
  EXPECT_NE(session.text().find(L"What is your choice? 2"), std::wstring::npos) << session.text();
}

TEST_F(ConsoleProgram, CtrlCAsAKeyEndsWithBreakAndAKeyWait) {
  ASSERT_TRUE(session.waitFor(MenuPrompt)) << session.text();
  session.type(L"ab");
  ASSERT_TRUE(session.waitFor(L"What is your choice? ab")) << session.text();
  session.press('C', 3, LEFT_CTRL_PRESSED);
  ASSERT_TRUE(session.waitFor(L"What is your choice? ab*Break*\nHit any key to return to system"))
      << session.text();
  EXPECT_EQ(session.exitStatus(300ms), -1);  // waiting for the key
  session.press(VK_SHIFT, 0, SHIFT_PRESSED);
  EXPECT_EQ(session.exitStatus(), 130);
  EXPECT_EQ(session.text().find(TrapMessage), std::wstring::npos);
  EXPECT_EQ(session.inputMode() & LineModes, LineModes);
}

TEST_F(ConsoleProgram, CtrlBreakAsAKeyEndsWithBreakAtThePrompt) {
  ASSERT_TRUE(session.waitFor(MenuPrompt)) << session.text();
  // Typed ahead of the break key, the 1 would be emptied from the queue with
  // everything else: it is in the line first.
  session.type(L"1");
  ASSERT_TRUE(session.waitFor(L"What is your choice? 1")) << session.text();
  session.press(VK_CANCEL, 3, RIGHT_CTRL_PRESSED);
  ASSERT_TRUE(session.waitFor(L"What is your choice? 1*Break*")) << session.text();
  ASSERT_TRUE(session.waitFor(L"Hit any key to return to system")) << session.text();
  // A key in the short delay after the message is thrown away; the one
  // after it ends the program.
  session.type(L"x");
  EXPECT_EQ(session.exitStatus(600ms), -1);
  session.type(L"x");
  EXPECT_EQ(session.exitStatus(), 130);
}

TEST_F(ConsoleProgram, AModifierAloneEndsThePause) {
  ASSERT_TRUE(session.waitFor(MenuPrompt)) << session.text();
  session.type(L"7\r");
  ASSERT_TRUE(session.waitFor(L"Invalid option!")) << session.text();
  const auto pressed = std::chrono::steady_clock::now();
  session.hold(VK_CONTROL, LEFT_CTRL_PRESSED);
  session.release(VK_CONTROL);
  // The menu is back on a cleared screen well before the two seconds are
  // over, and the Ctrl key typed nothing into its reply.
  ASSERT_TRUE(session.waitForGone(L"Invalid option!", 1600ms)) << session.text();
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, 1600ms);
  ASSERT_TRUE(session.waitFor(MenuPrompt)) << session.text();
  session.type(L"2\r");
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_NE(session.text().find(L"What is your choice? 2"), std::wstring::npos) << session.text();
}

TEST_F(ConsoleProgram, KeysTypedAheadOfThePauseWaitForTheNextPrompt) {
  ASSERT_TRUE(session.waitFor(MenuPrompt)) << session.text();
  const auto typed = std::chrono::steady_clock::now();
  session.type(L"7\r2");
  ASSERT_TRUE(session.waitFor(L"Invalid option!")) << session.text();
  // The menu comes back on a cleared screen once the whole pause is over.
  ASSERT_TRUE(session.waitForGone(L"Invalid option!", 5000ms)) << session.text();
  EXPECT_GE(std::chrono::steady_clock::now() - typed, 1800ms);
  ASSERT_TRUE(session.waitFor(L"What is your choice? 2")) << session.text();
  session.press(VK_RETURN, L'\r');
  EXPECT_EQ(session.exitStatus(), 0);
}

TEST_F(ConsoleProgram, EditingKeysByTheirVirtualKeyCodes) {
  ASSERT_TRUE(session.waitFor(MenuPrompt)) << session.text();
  // Esc with the character 0, as wine's console gives it, still erases the
  // line; Ctrl-Backspace types the character 127.
  session.type(L"xyz");
  session.press(VK_ESCAPE, 0);
  session.type(L"1");
  session.press(VK_BACK, 127, LEFT_CTRL_PRESSED);
  session.press(VK_LEFT);
  session.press(VK_DELETE);
  session.press(VK_RETURN, L'\r');
  ASSERT_TRUE(session.waitFor(L"Enter the name of the PUD file to change: ")) << session.text();
  session.type(L"none.pud\r");
  ASSERT_TRUE(session.waitFor(TrapMessage)) << session.text();
  EXPECT_EQ(session.exitStatus(), 1);
  EXPECT_EQ(session.lines().front(), L"An error has occured.  Please consult PELMORA.TXT for more");
}

// Standard output redirected to a file while the keys come from the console:
// each is told apart by whether the console takes it, and the file gets
// exactly what a redirected output gets on Linux.
TEST(ConsoleProgramRedirected, OutputToAFileWhileTypingAtTheConsole) {
  TempFolder folder;
  ConsoleSession session(L"cmd.exe /c \"\"" + Program.wstring() + L"\" > out.txt\"", folder.path());
  std::this_thread::sleep_for(500ms);
  // The reply is echoed on the console as it is typed, after the cleared
  // screen; the prompt went to the file.
  session.type(L"7");
  ASSERT_TRUE(session.waitFor(L"7")) << session.text();
  EXPECT_EQ(session.text().find(L"Main Menu"), std::wstring::npos) << session.text();
  session.type(L"\r");
  std::this_thread::sleep_for(2500ms);  // "Invalid option!" and the pause
  session.type(L"2\r");
  EXPECT_EQ(session.exitStatus(), 0);
  const std::string menu =
      "Pelmora v1.0\r\n"
      "Written by the Pelmora developers\r\n"
      "Copyright (c) 2026 the Pelmora developers.  All rights reserved.\r\n"
      "\r\n"
      "Main Menu\r\n"
      "\r\n"
      "(1) Change Terrain Type\r\n"
      "(2) Quit Program\r\n"
      "\r\n"
      "What is your choice? ";
  EXPECT_EQ(bytesOf(folder.path() / "out.txt"),
            menu + "7\r\n\r\nInvalid option!\r\n" + menu + "2\r\n");
}

// `pelmora < in.txt > out.txt` at a console: neither stream is the console,
// which is left alone; what it showed before stays.
TEST(ConsoleProgramRedirected, BothStreamsRedirectedLeaveTheConsoleAlone) {
  TempFolder folder;
  const std::string map = folder.copyMap("islands.pud", "map.pud");
  folder.write("in.txt", "1\r\nmap.pud\r\n3\r\n");
  ConsoleSession session(
      L"cmd.exe /c \"echo earlier output& \"" + Program.wstring() + L"\" < in.txt > out.txt\"",
      folder.path());
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_NE(session.text().find(L"earlier output"), std::wstring::npos) << session.text();
  EXPECT_TRUE(bytesOf(folder.path() / "out.txt")
                  .ends_with("Terrain successfully changed to Wasteland!\r\n"));
  EXPECT_EQ(bytesOf(map)[106], 2);
}

// Input from a pipe whose writer is slow, output to a file: Ctrl-C from the
// console still ends the program at once, not at the next byte.
TEST(ConsoleProgramRedirected, CtrlCWhileAPipeIsSilent) {
  TempFolder folder;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
  SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
  const std::filesystem::path out = folder.path() / "out.txt";
  HANDLE file = CreateFileW(out.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    ConsoleSession session(L"\"" + Program.wstring() + L"\"", folder.path(), readEnd, file);
    CloseHandle(readEnd);
    CloseHandle(file);
    DWORD written = 0;
    WriteFile(writeEnd, "ab", 2, &written, nullptr);
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (bytesOf(out).find("What is your choice? ") == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(300ms);  // the program is waiting for the pipe
    // The driver shares the console: it ignores the event itself until the
    // program has ended (children started meanwhile would inherit that).
    SetConsoleCtrlHandler(nullptr, TRUE);
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    EXPECT_EQ(session.exitStatus(5000ms), 130);
    SetConsoleCtrlHandler(nullptr, FALSE);
  }
  CloseHandle(writeEnd);
  const std::string output = bytesOf(out);
  EXPECT_TRUE(output.ends_with("What is your choice? *Break*\r\n") ||
              output.ends_with("What is your choice? *Break*"))
      << output;
}

// Ctrl-C that the console turns into a control event (as wine's does in a
// terminal, and Windows' with processed input) is queued like the key.
TEST_F(ConsoleProgram, CtrlCAsAControlEventEndsWithBreak) {
  ASSERT_TRUE(session.waitFor(MenuPrompt)) << session.text();
  session.type(L"ab");
  ASSERT_TRUE(session.waitFor(L"What is your choice? ab")) << session.text();
  // The driver shares the console: it ignores the event itself until the
  // program has ended (children started meanwhile would inherit that).
  SetConsoleCtrlHandler(nullptr, TRUE);
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  ASSERT_TRUE(session.waitFor(L"What is your choice? ab*Break*\nHit any key to return to system"))
      << session.text();
  std::this_thread::sleep_for(500ms);
  session.press(VK_SPACE, L' ');
  EXPECT_EQ(session.exitStatus(), 130);
  SetConsoleCtrlHandler(nullptr, FALSE);
}

// The cursor shows the mode: an underline in overwrite mode, half the cell
// in insert mode; it is given back as found at the end.
TEST_F(ConsoleProgram, TheCursorShowsTheModeAndTheLabelLineComesAndGoes) {
  ASSERT_TRUE(session.waitFor(MenuPrompt)) << session.text();
  const DWORD overwrite = session.cursor().dwSize;
  EXPECT_TRUE(session.cursor().bVisible);
  session.press(VK_INSERT);
  session.press('T', 20, LEFT_CTRL_PRESSED);
  ASSERT_TRUE(session.waitFor(L"1       2       3")) << session.text();
  // The cursor takes its shape once the keys are carried out.
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (session.cursor().dwSize == overwrite && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_GT(session.cursor().dwSize, overwrite);
  EXPECT_EQ(session.lines().at(24),
            L"1       2       3       4       5       6       7       8       9       10");
  session.type(L"2\r");
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_EQ(session.lines().at(24), L"");  // the end takes the label line away
  EXPECT_TRUE(session.cursor().bVisible);
}

}  // namespace
}  // namespace pelmora::testing
