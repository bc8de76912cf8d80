/*
 * Plays typed replies against the main menu and checks the screen, the clock and the exit status.
 * Keys are queued with their times before run(), which then plays the program to its exit, so a
 * wait() only affects keys queued after it.
 */
#include <gtest/gtest.h>

#include "dialogue_fixture.hpp"

namespace pelmora {
namespace {

using testing::MenuScreen;
using testing::Second;

class MainMenuTest : public testing::DialogueTest {};

TEST_F(MainMenuTest, TwoQuitsWithTheMenuAndTheReplyStillShown) {
  answer("2");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(screen(), MenuScreen + "2");
  EXPECT_EQ(fake.display.cursorLine(), 11);
  EXPECT_TRUE(fake.keyboard.restored());
}

TEST_F(MainMenuTest, RepliesTheConsoleTakesApartStillChoose) {
  answer("  \"2\"  ");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(fake.keyboard.keysLeft(), 0u);
}

class InvalidMenuReply : public testing::DialogueTest,
                         public ::testing::WithParamInterface<std::string> {};

TEST_P(InvalidMenuReply, ShowsInvalidOptionPausesAndShowsTheMenuAgain) {
  answer(GetParam());
  std::string duringPause;
  // The menu is redrawn after the pause, so the message has to be captured while the pause lasts.
  fake.keyboard.onWaitForPress = [&] { duringPause = screen(); };
  // Keeps the next reply out of the pause, which a key would end early.
  wait(5 * Second);
  answer("2");
  EXPECT_EQ(run(), 0);
  // The screen's text leaves out the blanks that end a line.
  std::string replyLine = MenuScreen + GetParam();
  while (replyLine.back() == ' ') replyLine.pop_back();
  EXPECT_EQ(duringPause, replyLine + "\n\nInvalid option!");
  EXPECT_EQ(screen(), MenuScreen + "2");
}

// As numbers, "01", "1.0" and "+1" would all equal 1, yet they are refused.
INSTANTIATE_TEST_SUITE_P(Replies, InvalidMenuReply,
                         ::testing::Values("", "01", "1.0", "+1", "12", "one", "3", " 2 2"));

TEST_F(MainMenuTest, KeyDuringThePauseEndsItAndStartsTheNextReply) {
  answer("7");
  // Pressing 2 during the pause ends it at once; the 2 is already typed
  // after the redrawn prompt, so Enter quits.
  press(Key::charKey('2'));
  press(Key::charKey('\r'));
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(screen(), MenuScreen + "2");
  // The four keys come 10 ms apart, the last at 40 ms, so a pause run to its full length would
  // push the clock past this bound.
  EXPECT_LT(fake.clock.now(), Second);
}

TEST_F(MainMenuTest, ThePauseWithoutAKeyLastsTwoSeconds) {
  answer("x");
  wait(10 * Second);
  answer("2");
  run();
  const double paused =
      static_cast<double>(fake.keyboard.lastWaitEnded - fake.keyboard.lastWaitBegan) / Second;
  EXPECT_GE(paused, 1.92);
  EXPECT_LE(paused, 1.98);
}

}  // namespace
}  // namespace pelmora
