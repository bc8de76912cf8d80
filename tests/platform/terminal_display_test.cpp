// What the terminal display sends: the least that draws the change.

#include "platform/linux/terminal_display.hpp"
#include "platform/linux/terminal_rescue.hpp"
#include "platform/linux/terminal_size.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace pelmora {
namespace {

class TerminalDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    display_ = std::make_unique<TerminalDisplay>(writeEnd_, 80, 25);
  }
  void TearDown() override {
    display_.reset();
    ::close(readEnd_);
    ::close(writeEnd_);
  }
  // The bytes sent since the last call.
  std::string sent() {
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(readEnd_, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    return bytes;
  }
  // Writes at the cursor and leaves the cursor after it, as typing does.
  void type(int line, int column, std::string_view text) {
    display().write(line, column, text, 7);
    display().placeCursor(line, column + static_cast<int>(text.size()));
    display().setCursorShape(CursorShape::Underline);
    display().flush();
  }
  TerminalDisplay& display() { return *display_; }

 private:
  int readEnd_ = -1;
  int writeEnd_ = -1;
  std::unique_ptr<TerminalDisplay> display_;
};

TEST_F(TerminalDisplayTest, TypingWhereTheCursorStandsSendsTheCharactersAlone) {
  type(1, 1, "What? ");
  sent();
  type(1, 7, "a");
  EXPECT_EQ(sent(), "a");
  type(1, 8, "bc");
  EXPECT_EQ(sent(), "bc");
}

TEST_F(TerminalDisplayTest, DrawingElsewhereHidesTheCursorMeanwhile) {
  type(1, 1, "ab");
  sent();
  display().write(1, 1, "X", 7);  // back over what was typed
  display().flush();
  EXPECT_EQ(sent(), "\x1b[?25l\rX\x1b[C\x1b[?25h");
}

TEST_F(TerminalDisplayTest, MovesDownToColumnOneByLineFeeds) {
  type(3, 1, "abcde");
  sent();
  type(5, 1, "x");
  EXPECT_EQ(sent(), "\x1b[?25l\r\n\nx\x1b[?25h");
}

TEST_F(TerminalDisplayTest, TheLastLineIsReachedByAnAbsoluteMove) {
  type(23, 1, "abc");
  sent();
  type(25, 1, "x");  // line feeds would scroll the lines above it
  EXPECT_EQ(sent(), "\x1b[?25l\x1b[25Hx\x1b[?25h");
}

// Backspace's redraw: back over the character, a blank, and back again.
TEST_F(TerminalDisplayTest, ShortMovesAlongTheLineAreRelative) {
  struct Case {
    int from;
    int to;
    std::string move;
  };
  const Case cases[] = {
      {10, 9, "\b"},       {10, 7, "\b\b\b"}, {10, 11, "\x1b[C"},
      {10, 14, "\x1b[4C"}, {10, 1, "\r"},     {40, 20, "\x1b[3;20H"},
  };
  for (const Case& c : cases) {
    type(3, 1, std::string(static_cast<std::size_t>(c.from - 1), 'a'));
    sent();
    display().placeCursor(3, c.to);
    display().flush();
    EXPECT_EQ(sent(), c.move) << c.from << " to " << c.to;
  }
}

TEST_F(TerminalDisplayTest, BackspaceRedrawTakesThreeBytesBetweenHidingAndShowing) {
  type(1, 1, "abc");
  sent();
  display().write(1, 3, " ", 7);
  display().placeCursor(1, 3);
  display().flush();
  EXPECT_EQ(sent(), "\x1b[?25l\b \b\x1b[?25h");
}

TEST_F(TerminalDisplayTest, HomeIsTheShortestAbsoluteMove) {
  type(5, 1, "abc");
  sent();
  type(1, 1, "x");
  EXPECT_EQ(sent(), "\x1b[?25l\x1b[Hx\x1b[?25h");
}

// A stop or a resize before the program has shown anything leaves the
// screen as it was found; afterwards the whole screen comes again, modes
// first.
TEST_F(TerminalDisplayTest, DrawsAgainOnlyWhatItHasShown) {
  display().redrawAll();
  EXPECT_EQ(sent(), "");
  type(1, 1, "ab");
  sent();
  display().redrawAll();
  const std::string again = sent();
  EXPECT_EQ(again.find("\x1b[0;37;40m"), 6u) << again;  // right after hiding the cursor
  EXPECT_NE(again.find("ab"), std::string::npos);
}

// The scroll region is the terminal's only until the screen first scrolls:
// before that nothing sets it and nothing gives it back; from then on the
// end resets it and puts the cursor back, and a redraw sets it again.
TEST_F(TerminalDisplayTest, TheScrollRegionIsSetWhenTheScreenFirstScrolls) {
  type(3, 1, "abc");
  EXPECT_EQ(sent().find("r"), std::string::npos);
  EXPECT_EQ(display().undoSequence(), "\x1b[0m\x1b[0 q\x1b[?25h");

  display().scrollUp(1, 24, 7);
  display().flush();
  EXPECT_EQ(sent(), "\x1b[?25l\x1b[1;24r\x1b[24H\n\x1b[3;4H\x1b[?25h")
      << "the region comes before the line feed that scrolls it";
  EXPECT_EQ(display().undoSequence(), "\x1b[r\x1b[0m\x1b[3;4H\x1b[0 q\x1b[?25h");
  display().scrollUp(1, 24, 7);
  display().flush();
  EXPECT_EQ(sent().find("r"), std::string::npos) << "set once";

  display().redrawAll();
  EXPECT_NE(sent().find("\x1b[1;24r"), std::string::npos);
}

// A reply's end leaves the model's cursor on the next line before the
// terminal's has gone there; the end takes it there, so that the shell's
// prompt comes below the program's last line.
TEST_F(TerminalDisplayTest, TheEndPutsTheCursorBelowTheLastLine) {
  type(10, 1, "Choice? 1");
  sent();
  display().placeCursor(11, 1);
  display().setCursorShape(CursorShape::Hidden);
  display().restore();
  EXPECT_EQ(sent(), "\r\n\x1b[0m\x1b[0 q\x1b[?25h");
}

// What a stop or a crash sends: the cursor's style only once the program
// has changed it, and then the style the terminal said it had.
TEST_F(TerminalDisplayTest, RescueGivesBackTheCursorStyleOnlyOnceChanged) {
  display().foundCursorStyle(6);
  display().clearLines(1, 25, 7);
  display().flush();
  sent();
  rescue::restoreNow();
  std::string undo = sent();
  EXPECT_NE(undo.find("\x1b[0m"), std::string::npos) << undo;
  EXPECT_EQ(undo.find("\x1b[r"), std::string::npos) << "no region was set: " << undo;
  EXPECT_EQ(undo.find(" q"), std::string::npos) << undo;
  rescue::resumeNow();
  sent();
  type(1, 1, "a");
  sent();
  rescue::restoreNow();
  undo = sent();
  EXPECT_NE(undo.find("\x1b[6 q"), std::string::npos) << undo;
  rescue::resumeNow();
  display().restore();
}

// The Linux console ignores DECSCUSR: there each mode's shape goes by the
// console's own cursor sequence, and the end gives back its configured
// cursor; nothing of DECSCUSR reaches it.
TEST_F(TerminalDisplayTest, TheLinuxConsoleGetsItsOwnCursorSequence) {
  display().onLinuxConsole();
  type(10, 1, "Choice? ");
  const std::string overwrite = sent();
  EXPECT_NE(overwrite.find("\x1b[?2c"), std::string::npos) << overwrite;
  display().setCursorShape(CursorShape::Block);
  display().flush();
  EXPECT_EQ(sent(), "\x1b[?6c");
  display().setCursorShape(CursorShape::Underline);
  display().flush();
  EXPECT_EQ(sent(), "\x1b[?2c");
  display().restore();
  const std::string end = sent();
  EXPECT_EQ(end.substr(end.size() - 11), "\x1b[?0c\x1b[?25h") << end;
  EXPECT_EQ((overwrite + end).find(" q"), std::string::npos) << overwrite << end;
}

// The console cannot be asked its colours: they are saved with the first
// output (DECSC, before the program's own attribute) and given back at the
// end (DECRC), which takes the cursor back to where it was saved, so the
// cursor is then put below the program's output again. Drawing everything
// again does not save the program's own colours over the user's.
TEST_F(TerminalDisplayTest, TheLinuxConsoleGetsItsColoursBack) {
  display().onLinuxConsole();
  type(3, 1, "abc");
  const std::string first = sent();
  EXPECT_EQ(first.find("\0337"), first.find("\x1b[0;37;40m") - 2) << first;
  display().redrawAll();
  EXPECT_EQ(sent().find("\0337"), std::string::npos) << "saved once";
  display().placeCursor(4, 1);
  display().restore();
  const std::string end = sent();
  EXPECT_NE(end.find("\0338\x1b[4H"), std::string::npos) << end;
  EXPECT_EQ(end.find("\x1b[0m"), std::string::npos) << end;
}

// A stop gives the console back its colours and cursor as the end does; the
// continue saves the colours anew, since the shell may have changed them
// meanwhile, before the program's own come back.
TEST_F(TerminalDisplayTest, ALinuxConsoleStopGivesBackColoursAndCursor) {
  display().onLinuxConsole();
  type(1, 1, "a");
  display().setCursorShape(CursorShape::Block);
  display().flush();
  sent();
  rescue::restoreNow();
  const std::string undo = sent();
  EXPECT_NE(undo.find("\0338"), std::string::npos) << undo;
  EXPECT_NE(undo.find("\x1b[?0c"), std::string::npos) << undo;
  EXPECT_EQ(undo.find("\x1b[0m"), std::string::npos) << undo;
  rescue::resumeNow();
  const std::string redo = sent();
  EXPECT_EQ(redo.find("\0337"), 0u) << redo;
  EXPECT_NE(redo.find("\x1b[0;37;40m"), std::string::npos) << redo;
  display().restore();
}

// A window of more cells than an int counts: what no screen can show is not
// modelled.
TEST(TerminalDisplaySize, ModelsNoMoreThanAScreenCanShow) {
  TerminalDisplay display(-1, 46341, 46341);
  EXPECT_EQ(display.width(), MaxScreenColumns);
  EXPECT_EQ(display.height(), MaxScreenLines);
  display.write(MaxScreenLines, MaxScreenColumns, "x", 7);
  display.flush();
}

}  // namespace
}  // namespace pelmora
