// A console window that closes with the program (one that it was started in
// alone, as a double click starts it) waits for a key at every end, so that
// the last screen can be read; one that cmd shares ends at once. The driver
// leaves the console before the end, so that the program has it to itself.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "console_session.hpp"
#include "support/temp_folder.hpp"

namespace pelmora::testing {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path Program = PELMORA_PROGRAM;
const std::wstring CloseLine = L"Press any key to close this window.";

std::wstring quoted(const std::filesystem::path& program) {
  return L"\"" + program.wstring() + L"\"";
}

// One way the dialogue ends: the keys that lead there, up to the last one,
// which `end` presses.
struct DialogueEnd {
  const char* name;
  std::function<void(ConsoleSession&)> leadUp;
  std::wstring last;
  std::wstring shown;  // on the screen at the end
  int status;
};

const DialogueEnd Ends[] = {
    {"quit", [](ConsoleSession& s) { ASSERT_TRUE(s.waitFor(L"What is your choice? ")); }, L"2\r",
     L"What is your choice? 2", 0},
    {"a change",
     [](ConsoleSession& s) {
       ASSERT_TRUE(s.waitFor(L"What is your choice? "));
       s.type(L"1\r");
       ASSERT_TRUE(s.waitFor(L"Enter the name of the PUD file to change: "));
       s.type(L"isl.pud\r");
       ASSERT_TRUE(s.waitFor(L"What type of terrain do you want? "));
     },
     L"4\r", L"Terrain successfully changed to Swampland!", 0},
    {"the error trap",
     [](ConsoleSession& s) {
       ASSERT_TRUE(s.waitFor(L"What is your choice? "));
       s.type(L"1\r");
       ASSERT_TRUE(s.waitFor(L"Enter the name of the PUD file to change: "));
     },
     L"none.pud\r", L"Please consult PELMORA.TXT", 1},
};

TEST(LoneConsole, EveryEndOfTheDialogueWaitsForAKey) {
  for (const DialogueEnd& end : Ends) {
    SCOPED_TRACE(end.name);
    TempFolder folder;
    folder.copyMap("islands.pud", "isl.pud");
    ConsoleSession session(Program, folder.path());
    end.leadUp(session);
    if (::testing::Test::HasFatalFailure()) return;
    session.typeAndLeave(end.last);
    EXPECT_EQ(session.exitStatus(1500ms), -1) << "ended without waiting";
    ASSERT_TRUE(session.comeBackOnceShown(CloseLine)) << "ended without waiting";
    EXPECT_NE(session.text().find(end.shown), std::wstring::npos) << session.text();
    session.press(VK_SPACE, L' ');
    EXPECT_EQ(session.exitStatus(), end.status);
  }
}

// The break asks for a key itself ("Hit any key to return to system"), and
// nothing is shown after it: that one key closes the window.
TEST(LoneConsole, ABreakEndsWithTheOneKeyItAsksFor) {
  TempFolder folder;
  ConsoleSession session(Program, folder.path());
  ASSERT_TRUE(session.waitFor(L"What is your choice? "));
  session.press('C', 3, LEFT_CTRL_PRESSED);
  ASSERT_TRUE(session.waitFor(L"Hit any key to return to system"));
  std::this_thread::sleep_for(800ms);  // keys in the short delay are thrown away
  session.typeAndLeave(L"x");
  EXPECT_EQ(session.exitStatus(10000ms), 130) << "a second key was waited for";
}

TEST(LoneConsole, ACommandLineFormWaitsForAKey) {
  TempFolder folder;
  ConsoleSession session(quoted(Program) + L" -t winter none.pud", folder.path(), nullptr, nullptr,
                         false);
  ASSERT_EQ(session.exitStatus(2000ms), -1) << "ended without waiting";
  ASSERT_TRUE(session.comeBackOnceShown(CloseLine)) << "ended without waiting";
  EXPECT_NE(session.text().find(L"pelmora: none.pud: "), std::wstring::npos) << session.text();
  session.press(VK_RETURN, L'\r');
  EXPECT_EQ(session.exitStatus(), 1);
}

// A map dropped on the program in Explorer: a console of its own, started
// in some other folder, with the map's whole path as the one argument. The
// map's terrain screen comes at once, and the window waits for a key at the
// end, whichever end it is.
TEST(LoneConsole, ADroppedMapOpensAtItsTerrainScreenAndWaitsForAKey) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path() / "Warcraft II Maps" / "elsewhere");
  const std::string map = folder.copyMap("islands.pud", "Warcraft II Maps/Ice war (old).pud");
  const std::string notMap = folder.write("Warcraft II Maps/Notes on maps.pud", "no map");
  std::string expected = readFile(map);
  expected[106] = 3;
  const std::filesystem::path started = folder.path() / "Warcraft II Maps" / "elsewhere";
  {
    ConsoleSession session(
        quoted(Program) + L" " + quoted(std::filesystem::path(map).make_preferred()), started);
    ASSERT_TRUE(session.waitFor(L"What type of terrain do you want? ")) << session.text();
    EXPECT_EQ(session.lines().at(0), L"The current terrain type is Winter.");
    session.typeAndLeave(L"4\r");
    ASSERT_TRUE(session.comeBackOnceShown(CloseLine)) << "ended without waiting";
    EXPECT_NE(session.text().find(L"Terrain successfully changed to Swampland!"),
              std::wstring::npos)
        << session.text();
    session.press(VK_SPACE, L' ');
    EXPECT_EQ(session.exitStatus(), 0);
  }
  EXPECT_EQ(readFile(map), expected);
  ConsoleSession session(
      quoted(Program) + L" " + quoted(std::filesystem::path(notMap).make_preferred()), started,
      nullptr, nullptr, false);
  ASSERT_TRUE(session.comeBackOnceShown(CloseLine)) << "ended without waiting";
  EXPECT_NE(session.text().find(L"An error has occured."), std::wstring::npos) << session.text();
  session.press(VK_SPACE, L' ');
  EXPECT_EQ(session.exitStatus(), 1);
  EXPECT_EQ(readFile(notMap), "no map");
}

// cmd keeps the window open after the program: nothing waits.
TEST(LoneConsole, StartedFromCmdItEndsAtOnce) {
  TempFolder folder;
  {
    ConsoleSession session(L"cmd.exe /c \"" + quoted(Program) + L" -t winter none.pud\"",
                           folder.path(), nullptr, nullptr, false);
    EXPECT_EQ(session.exitStatus(10000ms), 1);
  }
  ConsoleSession session(L"cmd.exe /c \"" + quoted(Program) + L"\"", folder.path());
  ASSERT_TRUE(session.waitFor(L"What is your choice? ")) << session.text();
  session.type(L"2\r");
  session.detach();
  EXPECT_EQ(session.exitStatus(10000ms), 0);
}

}  // namespace
}  // namespace pelmora::testing
