#include "platform/windows/held_ends.hpp"

#include <windows.h>

namespace pelmora::windows {

namespace {

// Shared between the program's thread and the control handler's: control
// handling needs it, and nothing else does.
SRWLOCK steps = SRWLOCK_INIT;

}  // namespace

void runWithEndsHeld(const std::function<void()>& step) {
  AcquireSRWLockExclusive(&steps);
  try {
    step();
  } catch (...) {
    ReleaseSRWLockExclusive(&steps);
    throw;
  }
  ReleaseSRWLockExclusive(&steps);
}

// Never given back: the process ends while it is held.
void stopSteps() {
  AcquireSRWLockExclusive(&steps);
}

}  // namespace pelmora::windows
