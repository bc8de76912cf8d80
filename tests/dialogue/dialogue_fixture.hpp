#pragma once

#include <gtest/gtest.h>

#include "dialogue/dialogue.hpp"
#include "support/fake_platform.hpp"
#include "support/refusing_file_system.hpp"
#include "support/temp_folder.hpp"

namespace pelmora::testing {

inline constexpr Nanos Second = 1'000'000'000;

// The whole program on a fake console with real files in a temporary
// folder. Replies are typed one key at a time, a second apart, so that each
// reaches its own prompt.
class DialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.files = &system;
    console.addEndStep([this] { files.CloseAll(); });
  }

  void answer(std::string_view reply) {
    for (char c : reply) press(Key::charKey(static_cast<std::uint8_t>(c)));
    press(Key::charKey('\r'));
  }
  void press(Key key) {
    at_ += Second / 100;
    fake.keyboard.press(key, at_);
  }
  // Lets the clock pass, as a person waits before typing on.
  void wait(Nanos time) { at_ += time; }

  // Runs the program to its end and returns the exit status.
  int run() {
    try {
      runProgram(console, files);
    } catch (const ProcessExit& exit) {
      return exit.status;
    }
  }

  std::string screen() const { return fake.display.text(); }

  TempFolder folder;
  FakePlatform fake;
  RefusingFileSystem system;
  Platform platform = fake.platform();
  Console console{platform};
  FileService files{system};

 private:
  Nanos at_ = 0;
};

// What the main menu shows, up to its prompt.
inline const std::string MenuScreen =
    "Pelmora v1.0\n"
    "Written by the Pelmora developers\n"
    "Copyright (c) 2026 the Pelmora developers.  All rights reserved.\n"
    "\n"
    "Main Menu\n"
    "\n"
    "(1) Change Terrain Type\n"
    "(2) Quit Program\n"
    "\n"
    "What is your choice? ";

inline const std::string TerrainList =
    "\n"
    "Terrain List\n"
    "\n"
    "(1) Forest\n"
    "(2) Winter\n"
    "(3) Wasteland\n"
    "(4) Swampland\n"
    "\n"
    "What type of terrain do you want? ";

inline const std::string TrapMessage =
    "An error has occured.  Please consult PELMORA.TXT for more\n"
    "information on how to resolve this problem.";

}  // namespace pelmora::testing
