#include "platform/windows/control_events.hpp"

#include <atomic>

namespace pelmora {

namespace {

// Shared with the handler's thread, which the system starts for each event:
// all that control handling needs, and nothing else.
std::atomic<int> interrupts{0};
std::atomic<int> breaks{0};
std::atomic<bool> closing{false};
HANDLE pendingEvent = nullptr;

// How long the handler holds off the end the system forces after a close:
// time for the program to close its files and end on its own (the system
// allows about five seconds).
constexpr DWORD CloseGrace = 4500;

BOOL WINAPI onControlEvent(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
      interrupts.fetch_add(1);
      SetEvent(pendingEvent);
      return TRUE;
    case CTRL_BREAK_EVENT:
      breaks.fetch_add(1);
      SetEvent(pendingEvent);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      closing.store(true);
      SetEvent(pendingEvent);
      Sleep(CloseGrace);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

ControlEvents::ControlEvents() {
  pendingEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(onControlEvent, TRUE);
}

ControlEvents::~ControlEvents() {
  SetConsoleCtrlHandler(onControlEvent, FALSE);
}

HANDLE ControlEvents::event() const {
  return pendingEvent;
}

ControlEvents::Pending ControlEvents::take() {
  ResetEvent(pendingEvent);
  Pending pending;
  pending.interrupts = interrupts.exchange(0);
  pending.breaks = breaks.exchange(0);
  pending.close = closing.load();
  return pending;
}

}  // namespace pelmora
