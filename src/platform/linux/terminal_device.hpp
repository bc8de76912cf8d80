#pragma once

#include <termios.h>
#include <unistd.h>

namespace pelmora {

// The terminal that the program's keyboard and display are on: standard
// input and output where they are terminals, else the controlling terminal
// (/dev/tty), else none (-1); none too when neither stream is a terminal.
// Puts the keyboard's terminal into raw mode and takes it out again; the
// settings found at start-up are what comes back.
class TerminalDevice {
 public:
  TerminalDevice();
  ~TerminalDevice();
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  int keyboardFd() const { return keyboardFd_; }
  int displayFd() const { return displayFd_; }
  // Where the screen's size is asked: the display, or the controlling
  // terminal of a run that uses none.
  int sizeFd() const { return displayFd_ >= 0 ? displayFd_ : ttyFd_; }
  // Whether standard input itself is the terminal.
  bool inputIsTerminal() const { return keyboardFd_ >= 0 && keyboardFd_ == STDIN_FILENO; }
  // The terminal's erase character: what its Backspace key sends.
  unsigned char eraseCharacter() const { return erase_; }
  // The terminal's suspend character (normally Ctrl-Z), 0 when it has none:
  // raw mode reads it as a key, and the program stops on it as the
  // terminal itself would have stopped it.
  unsigned char suspendCharacter() const { return suspend_; }

  void enterRawMode();
  void leaveRawMode();

 private:
  int ttyFd_ = -1;  // /dev/tty, when we opened it ourselves
  int keyboardFd_ = -1;
  int displayFd_ = -1;
  termios original_{};
  bool saved_ = false;
  bool raw_ = false;
  unsigned char erase_ = 127;
  unsigned char suspend_ = 0;
};

}  // namespace pelmora
