#pragma once

#include <gtest/gtest.h>

#include "console/console.hpp"
#include "support/fake_platform.hpp"

namespace pelmora::testing {

// Which standard streams are not the console; the console notes this once,
// when it is made.
struct Redirection {
  bool input = false;
  bool output = false;
};

// A console on a fake 80 x 25 platform, its screen cleared.
class ConsoleTest : public ::testing::Test {
 protected:
  explicit ConsoleTest(int width = 80, int height = 25, Redirection redirection = {})
      : fake(width, height), redirection_(redirect(redirection)) {}

  void SetUp() override { console.clearScreen(); }

  // Presses Ctrl-C-free keys one at a time: each arrives after the last was
  // handled, the way a person types.
  void typeSlowly(std::string_view text) {
    for (char c : text) fake.keyboard.press(Key::charKey(static_cast<std::uint8_t>(c)), ++tick_);
  }
  void pressSlowly(Key key) { fake.keyboard.press(key, ++tick_); }

  std::string reply(std::string_view prompt = "", PromptForm form = PromptForm::Plain) {
    return console.readReply(prompt, form);
  }

  FakePlatform fake;
  Platform platform = fake.platform();

 private:
  Redirection redirect(Redirection redirection) {
    fake.streams.inputConsole = !redirection.input;
    fake.streams.outputConsole = !redirection.output;
    return redirection;
  }
  Redirection redirection_;

 protected:
  Console console{platform};

 private:
  Nanos tick_ = 0;
};

}  // namespace pelmora::testing
