#include "platform/linux/terminal_device.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "platform/linux/terminal_rescue.hpp"

namespace pelmora {

TerminalDevice::TerminalDevice() {
  const bool inTty = ::isatty(STDIN_FILENO) == 1;
  const bool outTty = ::isatty(STDOUT_FILENO) == 1;
  if (!inTty || !outTty) ttyFd_ = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  // With neither stream on it (`printf ... | pelmora > log`), the terminal
  // belongs to the shell and to what the user typed ahead for it: it is only
  // asked its size, never written to, read or switched to raw mode. Ctrl-C
  // typed there still comes, as the interrupt signal that the terminal
  // makes of it.
  if (!inTty && !outTty) return;
  keyboardFd_ = inTty ? STDIN_FILENO : ttyFd_;
  displayFd_ = outTty ? STDOUT_FILENO : ttyFd_;
  if (keyboardFd_ >= 0 && ::tcgetattr(keyboardFd_, &original_) == 0) {
    saved_ = true;
    erase_ = original_.c_cc[VERASE];
    // A character the user turned off (stty susp undef) reads as 0.
    suspend_ = original_.c_cc[VSUSP] == _POSIX_VDISABLE ? 0 : original_.c_cc[VSUSP];
  }
}

TerminalDevice::~TerminalDevice() {
  leaveRawMode();
  if (ttyFd_ >= 0) ::close(ttyFd_);
}

namespace {

// Every key arrives as its bytes: no echo, no line editing, and Ctrl-C,
// Ctrl-Z, Ctrl-S, Ctrl-Q and Enter are not turned into signals, flow control
// or line feeds. Output is passed on unchanged, so the display decides every
// cursor move itself. Typed-ahead keys are kept. The undo is the settings
// found, whole.
termios rawSettings(const termios& found) {
  termios raw = found;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

// Kept where a crash or a stop can find it, and changed there with signals
// held, so that no moment is left in which raw mode could not be undone.
void TerminalDevice::enterRawMode() {
  if (!saved_ || raw_) return;
  rescue::enterSettings(keyboardFd_, original_, rawSettings(original_));
  raw_ = true;
}

void TerminalDevice::leaveRawMode() {
  if (!raw_) return;
  rescue::leaveSettings();
  raw_ = false;
}

}  // namespace pelmora
