// The Linux console's keys: under its default keymap Ctrl with a cursor key
// sends what the key alone sends, and only the console's shift state tells
// them apart.

#include "platform/linux/linux_console.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/keyboard.h>
#include <stdlib.h>
#include <unistd.h>

namespace pelmora {
namespace {

constexpr int Held(int kg) {
  return 1 << kg;
}

TEST(ConsoleCtrl, TheShiftStateGivesTheCursorKeysTheirCtrl) {
  struct Case {
    Key key;
    int shiftState;
    Key expected;
  };
  const Key left = Key::Named(KeyCode::Left);
  const Key ctrlLeft = Key::Named(KeyCode::Left, Mod::Ctrl);
  const Case cases[] = {
      {left, 0, left},
      {left, Held(KG_CTRL), ctrlLeft},
      {left, Held(KG_CTRLL), ctrlLeft},  // keymaps that tell the two Ctrl keys apart
      {left, Held(KG_CTRLR), ctrlLeft},
      {left, Held(KG_SHIFT), left},
      {left, Held(KG_ALT), left},
      {left, Held(KG_CTRL) | Held(KG_SHIFT), ctrlLeft},
      {Key::Named(KeyCode::Right), Held(KG_CTRL), Key::Named(KeyCode::Right, Mod::Ctrl)},
      {Key::Named(KeyCode::End), Held(KG_CTRL), Key::Named(KeyCode::End, Mod::Ctrl)},
      {Key::Named(KeyCode::End), 0, Key::Named(KeyCode::End)},
      {Key::Named(KeyCode::Home), Held(KG_CTRL), Key::Named(KeyCode::Home, Mod::Ctrl)},
      {Key::Named(KeyCode::PgUp), Held(KG_CTRLR), Key::Named(KeyCode::PgUp, Mod::Ctrl)},
      {Key::Named(KeyCode::Ins), Held(KG_CTRL), Key::Named(KeyCode::Ins, Mod::Ctrl)},
      {Key::Named(KeyCode::Left, Mod::Alt), Held(KG_CTRL),
       Key::Named(KeyCode::Left, Mod::Alt | Mod::Ctrl)},
      // Keys that carry their Ctrl themselves: a control character is its
      // own Ctrl form, and the console sends other bytes for Ctrl with F1.
      {Key::Char('a'), Held(KG_CTRL), Key::Char('a')},
      {Key::Char(2), Held(KG_CTRL), Key::Char(2)},
      {Key::Named(KeyCode::F1), Held(KG_CTRL), Key::Named(KeyCode::F1)},
      {Key::Named(KeyCode::Backspace), Held(KG_CTRL), Key::Named(KeyCode::Backspace)},
  };
  for (const Case& c : cases) {
    const Key got = withConsoleCtrl(c.key, c.shiftState);
    EXPECT_EQ(got, c.expected) << "key " << static_cast<int>(c.key.code) << " with modifiers "
                               << static_cast<int>(c.key.modifiers) << ", shift state "
                               << c.shiftState << ": got modifiers "
                               << static_cast<int>(got.modifiers);
  }
}

// A pseudo-terminal is no console, even when a console shows it: it has no
// shift state to read, so a key comes through as it was decoded.
TEST(ConsoleCtrl, APseudoTerminalIsNoConsole) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  EXPECT_FALSE(isLinuxConsole(slave));
  EXPECT_FALSE(isLinuxConsole(master));
  EXPECT_FALSE(isLinuxConsole(-1));
  EXPECT_EQ(withHeldConsoleCtrl(Key::Named(KeyCode::Left), slave), Key::Named(KeyCode::Left));
  ::close(slave);
  ::close(master);
}

}  // namespace
}  // namespace pelmora
