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
  const Key left = Key::namedKey(KeyCode::Left);
  const Key ctrlLeft = Key::namedKey(KeyCode::Left, Mod::Ctrl);
  const Case cases[] = {
      {left, 0, left},
      {left, Held(KG_CTRL), ctrlLeft},
      {left, Held(KG_CTRLL), ctrlLeft},  // keymaps that tell the two Ctrl keys apart
      {left, Held(KG_CTRLR), ctrlLeft},
      {left, Held(KG_SHIFT), left},
      {left, Held(KG_ALT), left},
      {left, Held(KG_CTRL) | Held(KG_SHIFT), ctrlLeft},
      {Key::namedKey(KeyCode::Right), Held(KG_CTRL), Key::namedKey(KeyCode::Right, Mod::Ctrl)},
      {Key::namedKey(KeyCode::End), Held(KG_CTRL), Key::namedKey(KeyCode::End, Mod::Ctrl)},
      {Key::namedKey(KeyCode::End), 0, Key::namedKey(KeyCode::End)},
      {Key::namedKey(KeyCode::Home), Held(KG_CTRL), Key::namedKey(KeyCode::Home, Mod::Ctrl)},
      {Key::namedKey(KeyCode::PgUp), Held(KG_CTRLR), Key::namedKey(KeyCode::PgUp, Mod::Ctrl)},
      {Key::namedKey(KeyCode::Ins), Held(KG_CTRL), Key::namedKey(KeyCode::Ins, Mod::Ctrl)},
      {Key::namedKey(KeyCode::Left, Mod::Alt), Held(KG_CTRL),
       Key::namedKey(KeyCode::Left, Mod::Alt | Mod::Ctrl)},
      // Keys that carry their Ctrl themselves: a control character is its
      // own Ctrl form, and the console sends other bytes for Ctrl with F1.
      {Key::charKey('a'), Held(KG_CTRL), Key::charKey('a')},
      {Key::charKey(2), Held(KG_CTRL), Key::charKey(2)},
      {Key::namedKey(KeyCode::F1), Held(KG_CTRL), Key::namedKey(KeyCode::F1)},
      {Key::namedKey(KeyCode::Backspace), Held(KG_CTRL), Key::namedKey(KeyCode::Backspace)},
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
  EXPECT_EQ(withHeldConsoleCtrl(Key::namedKey(KeyCode::Left), slave), Key::namedKey(KeyCode::Left));
  ::close(slave);
  ::close(master);
}

}  // namespace
}  // namespace pelmora
