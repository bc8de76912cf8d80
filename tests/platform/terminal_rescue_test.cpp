// The rescue's stop and continue: each owner's undo goes out in order and
// its redo in the reverse order, each once, whatever calls them again.

#include "platform/linux/terminal_rescue.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/captured_output.hpp"

namespace pelmora {
namespace {

class RescueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(output_.fd(), 0);
    rescue::keepOutput(output_.fd());
  }
  void TearDown() override {
    for (rescue::Slot slot :
         {rescue::Slot::Keyboard, rescue::Slot::KeyReports, rescue::Slot::Display}) {
      rescue::dropUndo(slot);
    }
    rescue::keepOutput(-1);
  }
  // The bytes sent since the last call.
  std::string sent() { return output_.sent(); }

 private:
  testing::CapturedOutput output_;
};

TEST_F(RescueTest, TheContinueTakesBackInTheReverseOrderOfTheStop) {
  rescue::turnOn({rescue::Slot::Keyboard, "<k-on>", "<k-off>"});
  rescue::turnOn({rescue::Slot::KeyReports, "<r-on>", "<r-off>"});
  rescue::keepUndo(rescue::Slot::Display, "<d-off>", "<d-on>");
  EXPECT_EQ(sent(), "<k-on><r-on>");

  rescue::giveBack();
  EXPECT_EQ(sent(), "<k-off><r-off><d-off>");
  rescue::giveBack();
  EXPECT_EQ(sent(), "") << "given back once";

  EXPECT_TRUE(rescue::takeBack());
  EXPECT_EQ(sent(), "<d-on><r-on><k-on>");
  EXPECT_FALSE(rescue::takeBack());
  EXPECT_EQ(sent(), "") << "taken back once";
}

// A mode turned on or off while the terminal is given back waits for the
// continue: on, it comes with the redo; off, it is not turned on again.
TEST_F(RescueTest, ModesChangedWhileGivenBackFollowAtTheContinue) {
  const rescue::Mode keyboard{rescue::Slot::Keyboard, "<k-on>", "<k-off>"};
  const rescue::Mode reports{rescue::Slot::KeyReports, "<r-on>", "<r-off>"};
  rescue::turnOn(reports);
  sent();
  rescue::giveBack();
  EXPECT_EQ(sent(), "<r-off>");
  rescue::turnOn(keyboard);
  rescue::turnOff(reports);
  EXPECT_EQ(sent(), "") << "nothing reaches the shell's terminal";
  EXPECT_TRUE(rescue::takeBack());
  EXPECT_EQ(sent(), "<k-on>");
  rescue::turnOff(keyboard);
  EXPECT_EQ(sent(), "<k-off>");
}

}  // namespace
}  // namespace pelmora
