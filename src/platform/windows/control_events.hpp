#pragma once

#include <windows.h>

namespace pelmora {

// The console's control events (Ctrl-C, Ctrl-Break, the window being
// closed), taken over for the run: the system's handler would end the
// program at once. They come on a thread of their own; this only counts
// them and signals an event, and the keyboard takes them in from the
// program's one thread.
class ControlEvents {
 public:
  struct Pending {
    int interrupts = 0;  // Ctrl-C
    int breaks = 0;      // Ctrl-Break
    bool close = false;  // the console window closed, or the session ends
  };

  ControlEvents();
  ~ControlEvents();
  ControlEvents(const ControlEvents&) = delete;
  ControlEvents& operator=(const ControlEvents&) = delete;

  // Signalled while events are pending.
  HANDLE event() const;
  Pending take();
};

}  // namespace pelmora
