#pragma once

#include <windows.h>

#include <optional>

#include "platform/key_queue.hpp"
#include "platform/keyboard.hpp"
#include "platform/windows/control_events.hpp"

namespace pelmora {

// The Windows console's keyboard: key events read with ReadConsoleInputW,
// translated by virtual-key code and modifiers and kept in the program's
// own queue, so that a key can end a pause and still be typed into the
// next reply. Ctrl-C and Ctrl-Break that the console delivers as control
// events instead of keys are queued here too; a closed console ends the
// program like a hang-up. Without a console no key ever comes.
class ConsoleKeyboard : public Keyboard {
 public:
  ConsoleKeyboard(HANDLE input, Clock& clock, ControlEvents& events);

  Key readKey() override;
  bool keyWaiting() override;
  void flush() override;
  bool waitForPress(std::optional<Nanos> deadline) override;
  void restore() override;

 private:
  // Takes in what has arrived, waiting for it until `deadline` (nothing: as
  // long as it takes). Returns whether a key went down.
  bool pump(std::optional<Nanos> deadline);
  bool takeControlEvents();
  bool readEvents();

  HANDLE input_;
  Clock& clock_;
  ControlEvents& events_;
  KeyQueue queue_;
  DWORD foundMode_ = 0;
  bool modeFound_ = false;
  bool endRequested_ = false;
};

}  // namespace pelmora
