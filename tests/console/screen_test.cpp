#include "console/screen.hpp"

#include <gtest/gtest.h>

#include "support/fake_platform.hpp"

namespace pelmora {
namespace {

using testing::FakeDisplay;

class ScreenTest : public ::testing::Test {
 protected:
  FakeDisplay display;
  // Holds on to the display declared above it, so the order of these two members matters: the
  // display is built first and destroyed last.
  Screen screen{display};
};

TEST_F(ScreenTest, ClearBlanksEveryLineInGreyAndHomesTheCursor) {
  // Without this fill, the blank lines below could simply be the display's starting state.
  display.fill('#');
  screen.moveTo(12, 40);
  screen.clear();
  for (int line = 1; line <= 25; ++line) {
    EXPECT_EQ(display.line(line), "") << "line " << line;
    EXPECT_EQ(display.attributeAt(line, 80), TextAttribute);
  }
  EXPECT_EQ(screen.line(), 1);
  EXPECT_EQ(screen.column(), 1);
}

TEST_F(ScreenTest, EmptyLineAfterClearMovesToLineTwo) {
  screen.clear();
  screen.printLine("");
  EXPECT_EQ(screen.line(), 2);
  EXPECT_EQ(screen.column(), 1);
}

TEST_F(ScreenTest, LineOfExactlyTheWidthTakesOneLine) {
  screen.clear();
  screen.printLine(std::string(80, 'a'));
  screen.printLine("next");
  EXPECT_EQ(display.line(1), std::string(80, 'a'));
  EXPECT_EQ(display.line(2), "next");
}

TEST_F(ScreenTest, LongerLineWrapsItsLastCharacterToTheNextLine) {
  screen.clear();
  screen.printLine(std::string(80, 'a') + "b");
  EXPECT_EQ(display.line(1), std::string(80, 'a'));
  EXPECT_EQ(display.line(2), "b");
  EXPECT_EQ(screen.line(), 3);
  EXPECT_EQ(screen.column(), 1);
}

TEST_F(ScreenTest, TextThatDoesNotFitStartsOnAFreshLine) {
  screen.clear();
  screen.writeText(std::string(70, 'x'));
  screen.printLine(std::string(11, 'y'));
  EXPECT_EQ(display.line(1), std::string(70, 'x'));
  EXPECT_EQ(display.line(2), std::string(11, 'y'));

  screen.writeText(std::string(70, 'x'));
  screen.printLine(std::string(10, 'z'));  // fits exactly: no break first
  EXPECT_EQ(display.line(3), std::string(70, 'x') + std::string(10, 'z'));
}

TEST_F(ScreenTest, PrintingOnLine24ScrollsOnlyTheScrollArea) {
  screen.clear();
  display.write(25, 1, "bottom", TextAttribute);
  for (int i = 1; i <= 24; ++i) screen.printLine("line " + std::to_string(i));
  EXPECT_EQ(screen.line(), 24);
  EXPECT_EQ(display.line(1), "line 2");
  EXPECT_EQ(display.line(23), "line 24");
  EXPECT_EQ(display.line(24), "");
  EXPECT_EQ(display.line(25), "bottom");
}

TEST_F(ScreenTest, KeyLabelLineShowsTenNumberedFields) {
  screen.showKeyLabels(true);
  EXPECT_EQ(display.line(25),
            "1       2       3       4       5       6       7       8       9       10");
  // Clearing must not lose the labels while they are switched on.
  screen.clear();
  EXPECT_EQ(display.line(25).substr(0, 2), "1 ");
  screen.showKeyLabels(false);
  EXPECT_EQ(display.line(25), "");
}

}  // namespace
}  // namespace pelmora
