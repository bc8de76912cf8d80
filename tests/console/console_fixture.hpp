#pragma once

#include <gtest/gtest.h>

#include "console/console.hpp"
#include "support/fake_platform.hpp"

namespace pelmora::testing {

// A console on a fake 80 x 25 platform, its screen cleared.
class ConsoleTest : public ::testing::Test {
 protected:
  explicit ConsoleTest(int width = 80, int height = 25) : fake(width, height) {}

  void SetUp() override { console.clearScreen(); }

  // Presses Ctrl-C-free keys one at a time: each arrives after the last was
  // handled, the way a person types.
  void typeSlowly(std::string_view text) {
    for (char c : text) fake.keyboard.press(Key::Char(static_cast<std::uint8_t>(c)), ++tick_);
  }
  void pressSlowly(Key key) { fake.keyboard.press(key, ++tick_); }

  std::string reply(std::string_view prompt = "", PromptForm form = PromptForm::Plain) {
    return console.readReply(prompt, form);
  }

  FakePlatform fake;
  Platform platform = fake.platform();
  Console console{platform};

 private:
  Nanos tick_ = 0;
};

}  // namespace pelmora::testing
