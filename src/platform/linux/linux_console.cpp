/*
 * Asks the kernel which modifier keys are held on a virtual console, and adds Ctrl to the keys
 * whose bytes do not show it. withHeldConsoleCtrl sorts out the other keys first, so that they
 * cost no ioctl, then passes the state it read to withConsoleCtrl; when the read fails, the key
 * stays as it came.
 */
#include "platform/linux/linux_console.hpp"

#include <linux/keyboard.h>
#include <linux/tiocl.h>
#include <sys/ioctl.h>

namespace pelmora {

namespace {

// Either Ctrl key: the default keymap counts both as KG_CTRL; keymaps that
// tell them apart use KG_CTRLL and KG_CTRLR.
constexpr int CtrlHeld = (1 << KG_CTRL) | (1 << KG_CTRLL) | (1 << KG_CTRLR);

bool ctrlLeavesNoTrace(Key key) {
  switch (key.code) {
    case KeyCode::Up:
    case KeyCode::Down:
    case KeyCode::Left:
    case KeyCode::Right:
    case KeyCode::Home:
    case KeyCode::End:
    case KeyCode::Ins:
    case KeyCode::Del:
    case KeyCode::PgUp:
    case KeyCode::PgDn:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<int> linuxConsoleShiftState(int fd) {
  if (fd < 0) return std::nullopt;
  // One byte serves both ways: the kernel reads the subcode from it and writes the state over it.
  char request = TIOCL_GETSHIFTSTATE;
  if (::ioctl(fd, TIOCLINUX, &request) < 0) return std::nullopt;
  return static_cast<unsigned char>(request);
}

bool isLinuxConsole(int fd) {
  return linuxConsoleShiftState(fd).has_value();
}

Key withConsoleCtrl(Key key, int shiftState) {
  if (!ctrlLeavesNoTrace(key) || (shiftState & CtrlHeld) == 0) return key;
  key.modifiers |= Mod::Ctrl;
  return key;
}

Key withHeldConsoleCtrl(Key key, int fd) {
  if (!ctrlLeavesNoTrace(key)) return key;
  const std::optional<int> state = linuxConsoleShiftState(fd);
  return state ? withConsoleCtrl(key, *state) : key;
}

}  // namespace pelmora
