#pragma once

#include <functional>

namespace pelmora::windows {

// A change of a file is never cut in two by an end that the console asks
// for: a control handler that would end the program first waits, on its own
// thread, until the step in progress is done, and then holds every later
// one off for good.

// Runs `step` with the ends held.
void runWithEndsHeld(const std::function<void()>& step);

// Waits until no step runs, and keeps any other from starting: the program
// may end now. Called from a control handler's thread, just before it ends
// the process.
void stopSteps();

}  // namespace pelmora::windows
