// The size the screen model takes from the terminal.

#include "platform/linux/terminal_size.hpp"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace pelmora {
namespace {

struct SizeCase {
  unsigned short columns;
  unsigned short rows;
  TerminalSize expected;
};

class TerminalSizeTest : public ::testing::TestWithParam<SizeCase> {};

// What cannot be shown is not modelled: a window of tens of thousands of
// cells each way gets a model of a size that any screen can show.
TEST_P(TerminalSizeTest, TakesTheWindowWithinBounds) {
  winsize size{};
  size.ws_col = GetParam().columns;
  size.ws_row = GetParam().rows;
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
  const TerminalSize got = terminalSize(slave);
  EXPECT_EQ(got.width, GetParam().expected.width);
  EXPECT_EQ(got.height, GetParam().expected.height);
  ::close(master);
  ::close(slave);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalSizeTest,
                         ::testing::Values(SizeCase{80, 25, {80, 25}}, SizeCase{20, 4, {20, 4}},
                                           SizeCase{3, 1, {8, 2}},
                                           SizeCase{46341, 46341, {1000, 1000}},
                                           SizeCase{65535, 30000, {1000, 1000}},
                                           SizeCase{1000, 1000, {1000, 1000}}));

TEST(TerminalSizeTest, NoTerminalIsTheStandardScreen) {
  const TerminalSize got = terminalSize(-1);
  EXPECT_EQ(got.width, 80);
  EXPECT_EQ(got.height, 25);
}

}  // namespace
}  // namespace pelmora
