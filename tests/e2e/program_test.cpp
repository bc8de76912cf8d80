// The program's screens and ends as a user sees them on an 80 x 25 terminal.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "e2e/program_fixture.hpp"

namespace pelmora::e2e {
namespace {

using namespace std::chrono_literals;

// Entry i is screen line i + 1. The prompt stands here without its trailing space because the
// screen's lines are compared without trailing blanks. The scroll test also uses this table to
// tell which line has reached the top.
const char* const MenuLines[] = {
    "Pelmora v1.0",
    "Written by the Pelmora developers",
    "Copyright (c) 2026 the Pelmora developers.  All rights reserved.",
    "",
    "Main Menu",
    "",
    "(1) Change Terrain Type",
    "(2) Quit Program",
    "",
    "What is your choice?",
};

void expectMenu(const VtermScreen& screen) {
  // The bound is the number of entries in MenuLines and must change with it.
  for (int line = 1; line <= 10; ++line) {
    EXPECT_EQ(screen.line(line), MenuLines[line - 1]) << "line " << line;
  }
}

TEST_F(ProgramTest, MenuThenQuitLeavesTheScreenAndTheTerminalAsTheyWere) {
  PtyOptions o = options();
  o.screenBefore = "$ pelmora\r\n";
  start(o);
  ASSERT_TRUE(waitForPrompt("What is your choice? "));
  expectMenu(screen());
  // The prompt and its space take 21 columns, so the reply starts in column 22.
  EXPECT_EQ(screen().cursor(), (CursorPosition{10, 22}));
  session->send("2\r");
  expectCleanEnd(exitedWith(0));
  EXPECT_EQ(screen().line(10), "What is your choice? 2");
  EXPECT_EQ(screen().cursor(), (CursorPosition{11, 1}));
  EXPECT_TRUE(screen().cursorVisible());
  // No alternate screen: what the program showed stays for the shell.
  EXPECT_EQ(session->output().find("\x1b[?1049h"), std::string::npos);
}

TEST_F(ProgramTest, InvalidOptionPausesTwoSecondsThenShowsTheMenuAgain) {
  start();
  ASSERT_TRUE(waitForPrompt("What is your choice? "));
  session->send("x\r");
  ASSERT_TRUE(session->waitForText("Invalid option!"));
  // The clock starts when the test sees the message, a little after the pause began. The measured
  // time may thus fall short of two seconds, and the lower bound leaves room for that.
  const auto shown = std::chrono::steady_clock::now();
  EXPECT_EQ(screen().line(10), "What is your choice? x");
  EXPECT_EQ(screen().line(12), "Invalid option!");
  ASSERT_TRUE(
      session->waitFor([&] { return screen().line(12).empty() && screen().cursor().line == 10; },
                       "the menu again", 5s));
  const auto paused = std::chrono::steady_clock::now() - shown;
  EXPECT_GT(paused, 1800ms);
  EXPECT_LT(paused, 2600ms);
  expectMenu(screen());
  session->send("2\r");
  expectCleanEnd(exitedWith(0));
}

// Keys typed ahead in the same write as the refused reply were there
// before the pause began: they neither end it nor get lost, and reach the
// next prompt. More of them than one read of the keyboard takes, so that
// some still wait unread in the terminal when the pause begins.
TEST_F(ProgramTest, KeysTypedBeforeThePauseNeitherEndItNorGetLost) {
  start();
  ASSERT_TRUE(waitForPrompt("What is your choice? "));
  session->send("x\r" + std::string(400, 'a') + std::string(400, '\x7f') + "2");
  ASSERT_TRUE(session->waitForText("Invalid option!"));
  const auto shown = std::chrono::steady_clock::now();
  ASSERT_TRUE(session->waitFor(
      [&] { return screen().line(12).empty() && screen().line(10) == "What is your choice? 2"; },
      "the keys typed ahead at the next prompt", 5s));
  EXPECT_GT(std::chrono::steady_clock::now() - shown, 1800ms) << "the keys ended the pause";
  EXPECT_EQ(screen().cursor(), (CursorPosition{10, 23}));
  session->send("\r");
  expectCleanEnd(exitedWith(0));
}

TEST_F(ProgramTest, AKeyEndsThePauseAndStartsTheNextReply) {
  start();
  ASSERT_TRUE(waitForPrompt("What is your choice? "));
  session->send("x\r");
  ASSERT_TRUE(session->waitForText("Invalid option!"));
  ASSERT_TRUE(waitUntilAsleep());
  session->send("2");
  // The limit of one second is shorter than the pause, so the prompt can return in time only if
  // the key ended it. The same key must also appear as the reply's first character, which leaves
  // just Enter to send.
  ASSERT_TRUE(session->waitFor([&] { return screen().line(10) == "What is your choice? 2"; },
                               "the key in the next reply", 1s));
  session->send("\r");
  expectCleanEnd(exitedWith(0));
}

// Printing past line 24 scrolls lines 1 to 24 alone: the last line is
// outside the scroll area and stays blank. Each refused reply adds three
// lines, so six of them push the menu's first four lines off the top.
TEST_F(ProgramTest, RefusedRepliesScrollTheLinesAboveTheLastOne) {
  start();
  ASSERT_TRUE(waitForPrompt("What is your choice? "));
  for (int refused = 1; refused <= 6; ++refused) {
    session->send("1,2\r");
    const int unscrolled = 10 + 3 * refused;
    const int lost = std::max(unscrolled - 24, 0);
    ASSERT_TRUE(session->waitFor(
        [&] {
          return screen().cursor().line == unscrolled - lost &&
                 screen().line(unscrolled - lost) == "What is your choice?" &&
                 screen().line(1) == MenuLines[lost];
        },
        "the prompt after refusal " + std::to_string(refused)));
  }
  EXPECT_EQ(screen().line(1), "Main Menu");
  EXPECT_EQ(screen().line(21), "What is your choice? 1,2");
  EXPECT_EQ(screen().line(22), "");
  EXPECT_EQ(screen().line(23), "Redo from start");
  EXPECT_EQ(screen().cursor(), (CursorPosition{24, 22}));
  EXPECT_EQ(screen().line(25), "");
  session->send("2\r");
  expectCleanEnd(exitedWith(0));
  EXPECT_EQ(screen().line(23), "What is your choice? 2");
  EXPECT_EQ(screen().cursor(), (CursorPosition{24, 1}));
  EXPECT_EQ(screen().line(25), "");
}

// The code is the byte expected at 106, one less than the number typed. The name carries the
// exclamation mark that ends the program's message.
struct TerrainCase {
  const char* reply;
  std::uint8_t code;
  const char* name;
};

class TerrainChange : public ProgramTest, public ::testing::WithParamInterface<TerrainCase> {};

TEST_P(TerrainChange, WritesTheOneByteAndConfirms) {
  // This map is Winter already, so for reply 2 the expected bytes equal the old ones, and the
  // program must still confirm the change.
  const auto map = copyMap("islands.pud", "Map.pud");
  const std::string before = readFile(map);
  start();
  openMap("Map.pud");
  ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
  EXPECT_EQ(screen().line(1), "The current terrain type is Winter.");
  EXPECT_EQ(screen().line(3), "Terrain List");
  EXPECT_EQ(screen().line(5), "(1) Forest");
  EXPECT_EQ(screen().line(8), "(4) Swampland");
  session->send(std::string(GetParam().reply) + "\r");
  expectCleanEnd(exitedWith(0));
  EXPECT_EQ(screen().line(12), std::string("Terrain successfully changed to ") + GetParam().name);
  std::string expected = before;
  expected[106] = static_cast<char>(GetParam().code);
  // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary maps.
  EXPECT_TRUE(readFile(map) == expected) << "only the byte at 106 may change";
}

INSTANTIATE_TEST_SUITE_P(EachTerrain, TerrainChange,
                         ::testing::Values(TerrainCase{"1", 0, "Forest!"},
                                           TerrainCase{"2", 1, "Winter!"},
                                           TerrainCase{"3", 2, "Wasteland!"},
                                           TerrainCase{"4", 3, "Swampland!"}),
                         [](const auto& info) {
                           // A test name may hold only letters, digits and underscores, so the
                           // final "!" is cut: "Forest!" gives "Forest".
                           const std::string name = info.param.name;
                           return name.substr(0, name.size() - 1);
                         });

TEST_F(ProgramTest, InvalidTerrainReplyPausesAndReadsTheWordAgain) {
  const auto map = copyMap("farscape.pud", "map.pud");
  const std::string before = readFile(map);
  start();
  openMap("map.pud");
  ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
  EXPECT_EQ(screen().line(1), "The current terrain type is Forest.");
  session->send("5\r");
  ASSERT_TRUE(session->waitForText("Invalid option!"));
  // During the pause the line still ends in the refused 5, so this wait cannot succeed before the
  // prompt has been drawn again.
  ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
  EXPECT_EQ(screen().line(1), "The current terrain type is Forest.");
  EXPECT_EQ(screen().line(12), "");
  // The byte that Ctrl-C sends. Status 130 below is the shell's usual 128 plus 2, the number of
  // SIGINT.
  session->send("\x03");
  ASSERT_TRUE(session->waitForText("Hit any key to return to system"));
  EXPECT_EQ(screen().line(10), "What type of terrain do you want? *Break*");
  // Keys that come within the short delay after the message are dropped.
  session->send("a");
  // Waits out the delay while still reading the terminal. That the program is running afterwards
  // shows the first key was dropped; the space then ends it.
  session->pumpFor(500ms);
  ASSERT_FALSE(session->exited());
  session->send(" ");
  expectCleanEnd(exitedWith(130));
  EXPECT_EQ(screen().cursor(), (CursorPosition{12, 1}));
  EXPECT_TRUE(readFile(map) == before);
}

// The two lines on the cleared screen, where the program leaves the cursor;
// below them only the line on standard error that follows the end (standard
// error is this terminal too), two screen lines long.
void expectErrorScreen(const VtermScreen& screen) {
  EXPECT_EQ(screen.line(1), "An error has occured.  Please consult PELMORA.TXT for more");
  EXPECT_EQ(screen.line(2), "information on how to resolve this problem.");
  EXPECT_TRUE(screen.line(3).starts_with("pelmora: ")) << screen.dump();
  EXPECT_EQ(screen.line(5), "");
  EXPECT_EQ(screen.cursor(), (CursorPosition{5, 1}));
}

TEST_F(ProgramTest, MissingFileEndsInTheTwoLinesAndCreatesNothing) {
  start();
  openMap("nothere.pud");
  expectCleanEnd(exitedWith(1));
  expectErrorScreen(screen());
  // Opening a missing file for writing could have created it, and the folder would then not be
  // empty.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(ProgramTest, UnwritableFileFailsAtTheWriteAndStaysUnchanged) {
  const auto map = copyMap("farscape.pud", "map.pud");
  const std::string before = readFile(map);
  ::chmod(map.c_str(), 0444);
  // Mode 0444 does not stop root, so the run needs a user whom it does stop. Reading is still
  // allowed, so the terrain prompt appears and the failure comes with the write.
  start(unprivilegedOptions());
  openMap("map.pud");
  ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
  session->send("2\r");
  expectCleanEnd(exitedWith(1));
  expectErrorScreen(screen());
  EXPECT_TRUE(readFile(map) == before);
}

// A map of the expansion's swamp terrain keeps its terrain in a second word;
// both are changed so that every version of the game shows the choice.
TEST_F(ProgramTest, SwampMapIsReportedAndChangedInBothWords) {
  const auto map = copyMap("crisscross.pud", "swamp.pud");
  std::string bytes = readFile(map);
  // The two words disagree on purpose: 2 alone means Wasteland, so the report of Swampland below
  // must come from the second word.
  bytes[106] = 2;
  bytes[116] = 3;
  folder.write("swamp.pud", bytes);
  start();
  openMap("swamp.pud");
  ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
  EXPECT_EQ(screen().line(1), "The current terrain type is Swampland.");
  session->send("2\r");
  expectCleanEnd(exitedWith(0));
  EXPECT_EQ(screen().line(12), "Terrain successfully changed to Winter!");
  // Both words must become 1. If 116 kept its 3, the map would still count as Swampland.
  bytes[106] = 1;
  bytes[116] = 1;
  EXPECT_TRUE(readFile(map) == bytes);
}

// Names are found on the host whatever their case, and quotes are taken
// off by the reply rules; a name that the rules refuse opens nothing.
TEST_F(ProgramTest, TypedNameFindsTheFileWhateverItsCase) {
  const auto map = copyMap("farscape.pud", "Map.pud");
  start();
  // Differs from the file's name in case and carries quotes. The change must still land in
  // Map.pud, which is read back through its original path.
  openMap("\"map.pud\"");
  ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
  session->send("2\r");
  expectCleanEnd(exitedWith(0));
  EXPECT_EQ(readFile(map)[106], 1);
}

TEST_F(ProgramTest, NameThatTheRulesRefuseEndsInTheTwoLines) {
  start();
  openMap("x*.pud");
  expectCleanEnd(exitedWith(1));
  expectErrorScreen(screen());
  // The refused name must not have been created as a file either.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// The last line is kept apart from printing, and what is printed scrolls
// in the lines above it. A screen of one or two lines leaves one line or
// none for that, where no terminal takes a scroll region and every line
// would scroll away with its own line break, the success line among them.
// The program says why it does not start, and leaves the terminal as found.
TEST_F(ProgramTest, ScreenOfFewerThanThreeLinesIsRefused) {
  for (const int rows : {1, 2}) {
    SCOPED_TRACE(rows);
    PtyOptions o = options();
    o.rows = rows;
    start(o);
    expectCleanEnd(exitedWith(1));
    EXPECT_EQ(session->output(), "pelmora: the terminal is " + std::to_string(rows) +
                                     (rows == 1 ? " line" : " lines") +
                                     " high: the dialogue needs at least 3\r\n");
  }
}

// Three lines serve the whole dialogue: two to scroll in and the last line.
// The success line stays in view, and the shell's prompt comes below it.
TEST_F(ProgramTest, ThreeLinesServeTheWholeChange) {
  const auto map = copyMap("farscape.pud", "map.pud");
  PtyOptions o = options();
  o.rows = 3;
  start(o);
  openMap("map.pud");
  ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
  session->send("2\r");
  expectCleanEnd(exitedWith(0));
  EXPECT_EQ(screen().line(1), "Terrain successfully changed to Winter!") << screen().dump();
  EXPECT_EQ(screen().cursor(), (CursorPosition{2, 1}));
  EXPECT_EQ(readFile(map)[106], 1);
}

}  // namespace
}  // namespace pelmora::e2e
