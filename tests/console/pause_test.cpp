/*
 * Checks how long a console pause lasts, on a fake clock that tests set and read in nanoseconds.
 * pauseTicks() turns seconds into clock ticks, and the console waits for that tick or for a key.
 * Keys are scheduled on the same clock, so the time at which pause() returns tells what ended it.
 */
#include <gtest/gtest.h>

#include "console/console.hpp"
#include "console/pause_ticks.hpp"
#include "support/fake_platform.hpp"

namespace pelmora {
namespace {

constexpr Nanos Second = 1'000'000'000;

TEST(PauseTicks, EighteenPointTwoTicksASecond) {
  // Rounded to the nearest tick: 2 s is 36.4 ticks and gives 36, 3 s is 54.6 and gives 55. Zero,
  // negative and too large values give 0, which stands for no limit.
  const std::vector<std::pair<std::int32_t, std::uint32_t>> cases = {
      {2, 36},           {1, 18}, {3, 55}, {4, 73},     {5, 91},        {8, 146},
      {131071, 2385492}, {0, 0},  {-1, 0}, {131072, 0}, {2147483647, 0}};
  for (const auto& [seconds, ticks] : cases) {
    EXPECT_EQ(pauseTicks(seconds), ticks) << seconds << " s";
  }
}

class PauseTest : public ::testing::Test {
 protected:
  testing::FakePlatform fake;
  Platform platform = fake.platform();
  Console console{platform};
};

TEST_F(PauseTest, TwoSecondsEndAtThe36thTickWhereverTheyBegin) {
  for (Nanos start : {Nanos{0}, ClockTick / 2, ClockTick - 1, 7 * Second + 3}) {
    fake.clock.set(start);
    console.pause(2);
    const double waited = static_cast<double>(fake.clock.now() - start) / Second;
    // The first tick may already be under way, so the 36th comes 35 to 36 tick lengths after the
    // start: 35 / 18.2 = 1.923 s, 36 / 18.2 = 1.978 s.
    EXPECT_GE(waited, 1.92) << "start " << start;
    EXPECT_LE(waited, 1.98) << "start " << start;
    EXPECT_EQ(fake.clock.now() % ClockTick, 0);
  }
}

TEST_F(PauseTest, KeyEndsItEarlyAndStaysQueued) {
  fake.keyboard.press(Key::charKey('2'), Second / 2);
  console.pause(2);
  EXPECT_EQ(fake.clock.now(), Second / 2);
  EXPECT_TRUE(fake.keyboard.keyWaiting());
  EXPECT_EQ(fake.keyboard.readKey(), Key::charKey('2'));
}

TEST_F(PauseTest, ModifierAloneEndsItAndLeavesNothing) {
  fake.keyboard.press(Key::namedKey(KeyCode::Modifier, Mod::Shift), Second);
  console.pause(2);
  EXPECT_EQ(fake.clock.now(), Second);
  EXPECT_FALSE(fake.keyboard.keyWaiting());
}

TEST_F(PauseTest, KeysTypedBeforeItNeitherShortenItNorGetLost) {
  fake.clock.set(Second);
  fake.keyboard.press(Key::charKey('x'), Second);
  console.pause(2);
  EXPECT_GE(fake.clock.now() - Second, 192 * Second / 100);
  EXPECT_EQ(fake.keyboard.readKey(), Key::charKey('x'));
}

TEST_F(PauseTest, NoLimitWaitsForAKeyOnly) {
  for (std::int32_t seconds : {0, -5, 131072}) {
    const Nanos start = fake.clock.now();
    fake.keyboard.press(Key::charKey(' '), start + 1000 * Second);
    console.pause(seconds);
    EXPECT_EQ(fake.clock.now(), start + 1000 * Second) << seconds;
    // The key that ended the pause is still queued, and is dropped so that the next value starts
    // with an empty keyboard.
    fake.keyboard.flush();
  }
}

}  // namespace
}  // namespace pelmora
