// Editing a reply with the keys a real terminal sends.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e/program_fixture.hpp"

namespace pelmora::e2e {
namespace {

class LineEditing : public ProgramTest {
 protected:
  void atMenu(const PtyOptions& o) {
    start(o);
    ASSERT_TRUE(waitForPrompt("What is your choice? "));
  }
  void atMenu() { atMenu(options()); }
  // Types keys, then waits until the reply line reads `shown` with the
  // cursor at reply index `index`.
  ::testing::AssertionResult typeAndSee(std::string_view keys, std::string_view shown, int index) {
    session->send(keys);
    std::string line = "What is your choice? " + std::string(shown);
    while (line.back() == ' ') line.pop_back();  // the screen's lines end in no blank
    return session->waitFor(
        [&] {
          return screen().line(10) == line && screen().cursor() == CursorPosition{10, 22 + index};
        },
        line);
  }
  ::testing::AssertionResult waitForShape(CursorShape shape) {
    return session->waitFor([&] { return screen().cursorShape() == shape; }, "the cursor's shape");
  }
};

// Keys that come faster than the program reads them are carried out one
// after the other and drawn together: each costs the bytes that show it,
// not a cursor hidden and shown around every key.
TEST_F(LineEditing, TypedAheadKeysCostAtMostThreeBytesEach) {
  atMenu();
  std::string keys;
  for (int i = 0; i < 1000; ++i) keys += "x\x7f";
  keys += "2";
  const std::size_t before = session->output().size();
  session->send(keys);
  ASSERT_TRUE(typeAndSee("", "2", 1));
  EXPECT_LE(session->output().size() - before, 3 * keys.size());
  session->send("\r");
  expectCleanEnd(exitedWith(0));
}

TEST_F(LineEditing, CursorKeysWordsAndInsertModeOfAnXterm) {
  atMenu();
  ASSERT_TRUE(typeAndSee("abc def", "abc def", 7));
  EXPECT_EQ(screen().cursorShape(), CursorShape::Underline);
  ASSERT_TRUE(typeAndSee("\x1b[1;5D", "abc def", 4));  // Ctrl-Left
  ASSERT_TRUE(typeAndSee("\x1b[H", "abc def", 0));     // Home
  ASSERT_TRUE(typeAndSee("X", "Xbc def", 1));          // overwrite
  session->send("\x1b[2~");                            // Ins
  ASSERT_TRUE(waitForShape(CursorShape::Block));
  ASSERT_TRUE(typeAndSee("YZ", "XYZbc def", 3));
  ASSERT_TRUE(typeAndSee("\x1bOF", "XYZbc def", 9));  // End, SS3 form
  ASSERT_TRUE(typeAndSee("\x7f\x7f\x7f\x7f", "XYZbc", 5));
  EXPECT_EQ(screen().bellCount(), 0);
  session->send("\x1b[A");  // Up: refused
  ASSERT_TRUE(session->waitFor([&] { return screen().bellCount() == 1; }, "a beep for Up"));
  ASSERT_TRUE(typeAndSee("\x1bOP", "XYZbc", 5));  // F1: nothing at all
  ASSERT_TRUE(typeAndSee("\x1b", "", 0));         // Esc, told by its timeout
  EXPECT_EQ(screen().bellCount(), 1);
  ASSERT_TRUE(typeAndSee("2", "2", 1));
  session->send("\r");
  expectCleanEnd(exitedWith(0));
  // The cursor's shape goes back to the terminal's own, which it said was
  // a blinking block when asked.
  const std::string& out = session->output();
  EXPECT_NE(out.rfind("\x1b[1 q"), std::string::npos)
      << ::testing::PrintToString(out.substr(out.size() - 60));
}

// Pasting what the screen shows types it back: the glyphs of control codes
// (a heart for Ctrl-C, a note for Enter, an arrow for Esc) are characters.
TEST_F(LineEditing, PastedGlyphsOfControlCodesAreCharacters) {
  atMenu();
  ASSERT_TRUE(typeAndSee("x\u2665\u266a\u2190y", "x\u2665\u266a\u2190y", 5));
  session->send("\r");
  ASSERT_TRUE(session->waitForText("Invalid option!"));
  EXPECT_EQ(screen().text().find("*Break*"), std::string::npos);
}

// A terminal shorter than the reply: the start of the reply has scrolled
// away. Each cell is still drawn at its own place, and the cursor shows on
// its cell only while that cell is on the screen.
TEST_F(LineEditing, AReplyLongerThanTheTerminalIsDrawnInPlace) {
  PtyOptions o = options();
  o.rows = 4;
  o.columns = 20;
  start(o);
  ASSERT_TRUE(session->waitForText("choice?"));
  session->pumpFor(std::chrono::milliseconds(100));
  std::string reply;
  for (int i = 0; i < 7; ++i) reply += "abcdefghij";
  session->send(reply);
  ASSERT_TRUE(session->waitFor(
      [&] { return screen().line(3).ends_with("ghij") || screen().line(2).ends_with("ghij"); },
      "the reply typed"));
  session->pumpFor(std::chrono::milliseconds(100));
  const CursorPosition end = screen().cursor();
  const int endAt = (end.line - 1) * 20 + (end.column - 1);  // where index 70 stands
  const auto placeOf = [&](int index) {
    const int at = endAt - (70 - index);
    if (at < 0) return CursorPosition{0, 0};  // scrolled off the top
    return CursorPosition{at / 20 + 1, at % 20 + 1};
  };
  const auto expectReplyShows = [&](const std::string& text) {
    for (int i = 0; i < 70; ++i) {
      const CursorPosition p = placeOf(i);
      if (p.line < 1 || p.line > 3) continue;
      std::string line = screen().line(p.line);
      line.resize(20, ' ');
      const char want = i < static_cast<int>(text.size()) ? text[i] : ' ';
      EXPECT_EQ(line[p.column - 1], want) << "index " << i << "\n" << screen().dump();
    }
  };
  session->send("\x1b[H\x1b[3~");  // Home, Del
  const std::string shorter = reply.substr(1);
  ASSERT_TRUE(session->waitFor([&] { return !screen().cursorVisible(); }, "the cursor hidden"));
  session->pumpFor(std::chrono::milliseconds(100));
  expectReplyShows(shorter);
  session->send("\x1b[F");  // End
  ASSERT_TRUE(
      session->waitFor([&] { return screen().cursorVisible() && screen().cursor() == placeOf(69); },
                       "the cursor after the reply"));
  expectReplyShows(shorter);
}

TEST_F(LineEditing, CtrlTShowsTheKeyLabelsAndTheEndRemovesThem) {
  atMenu();
  session->send("\x14");
  ASSERT_TRUE(session->waitFor([&] { return !screen().line(25).empty(); }, "the key labels"));
  std::string labels;
  for (int k = 1; k <= 10; ++k) {
    std::string entry = std::to_string(k);
    entry.resize(8, ' ');
    labels += entry;
  }
  while (labels.back() == ' ') labels.pop_back();
  EXPECT_EQ(screen().line(25), labels);
  EXPECT_EQ(screen().cursor(), (CursorPosition{10, 22}));
  session->send("2\r");
  expectCleanEnd(exitedWith(0));
  EXPECT_EQ(screen().line(25), "");
}

TEST_F(LineEditing, ControlCodesShowAsTheirGlyphs) {
  atMenu();
  ASSERT_TRUE(typeAndSee("\x01\x18", "\u263a\u2191", 2));  // Ctrl-A and Ctrl-X: ☺ ↑
  ASSERT_TRUE(typeAndSee("\x1b", "", 0));
  session->send("2\r");
  expectCleanEnd(exitedWith(0));
}

// Ctrl-Z is the terminal's suspend key; on a terminal that has none (the
// user turned it off), it is a character of the reply like the others.
TEST_F(LineEditing, CtrlZTypesItsGlyphWhereTheTerminalSuspendsNothing) {
  PtyOptions o = options();
  o.arguments = {"-c", "stty susp undef; exec \"$0\"", o.program};
  o.program = "/bin/sh";
  atMenu(o);
  ASSERT_TRUE(typeAndSee("\x1a", "\u2192", 1));  // →
  ASSERT_TRUE(typeAndSee("\x1b", "", 0));
  session->send("2\r");
  // The shell changed the settings before the program: only the end is checked.
  EXPECT_EQ(session->waitExit(), exitedWith(0));
}

// On a terminal too small for the reply, the cursor of a cell that has
// scrolled away is hidden rather than shown over another cell, and shows
// again at the cell's end once that is on the screen.
TEST_F(LineEditing, CursorHidesWhileItsCellIsOffTheScreen) {
  PtyOptions o = options();
  o.rows = 4;
  o.columns = 20;
  start(o);
  ASSERT_TRUE(session->waitForText("choice?"));
  session->send(std::string(70, 'a'));
  ASSERT_TRUE(session->waitFor([&] { return screen().line(3) == std::string(11, 'a'); },
                               "the reply's last line"));
  session->send("\x1b[H");  // Home
  ASSERT_TRUE(session->waitFor([&] { return !screen().cursorVisible(); }, "the cursor hidden"))
      << screen().cursor();
  session->send("\x1b[F");  // End
  ASSERT_TRUE(session->waitFor([&] { return screen().cursorVisible(); }, "the cursor shown"));
  EXPECT_EQ(screen().cursor(), (CursorPosition{3, 12}));
  session->send("\x1b");  // Esc, alone: the reply is erased
  ASSERT_TRUE(session->waitFor([&] { return screen().line(3).empty(); }, "the reply erased"));
  session->send("2\r");
  expectCleanEnd(exitedWith(0));
}

// A terminal with the progressive keyboard protocol: it is on only while a
// prompt waits, and its own forms of the keys are understood.
TEST_F(LineEditing, KeyboardProtocolIsOnOnlyWhileThePromptWaits) {
  PtyOptions o = options();
  o.answerKeyboardQuery = true;
  atMenu(o);
  const std::string& out = session->output();
  EXPECT_NE(out.find("\x1b[>1u"), std::string::npos);
  ASSERT_TRUE(typeAndSee("ab", "ab", 2));
  ASSERT_TRUE(typeAndSee("\x1b[127;5u", "ab\u2302", 3));  // Ctrl-Backspace types 127: ⌂
  session->send("\x1b[99;5u");                            // Ctrl-C
  ASSERT_TRUE(session->waitForText("Hit any key to return to system"));
  EXPECT_EQ(screen().line(10), "What is your choice? ab\u2302*Break*");
  // While the program waits for the key, every key counts, Shift alone too.
  // Keys within the short delay after the message are dropped.
  session->pumpFor(std::chrono::milliseconds(400));
  EXPECT_NE(out.find("\x1b[>25u"), std::string::npos);
  session->send("\x1b[57441u");  // left Shift
  expectCleanEnd(exitedWith(130));
  std::size_t pushes = 0, pops = 0;
  for (std::size_t at = out.find("\x1b[>"); at != std::string::npos;
       at = out.find("\x1b[>", at + 1)) {
    ++pushes;
  }
  for (std::size_t at = out.find("\x1b[<u"); at != std::string::npos;
       at = out.find("\x1b[<u", at + 1)) {
    ++pops;
  }
  EXPECT_GE(pushes, 2u);
  EXPECT_EQ(pushes, pops);
  EXPECT_GT(out.rfind("\x1b[<u"), out.rfind("\x1b[>"));
}

}  // namespace
}  // namespace pelmora::e2e
