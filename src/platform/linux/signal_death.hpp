#pragma once

namespace pelmora {

// Ends the process by `signal` as if the signal had never been caught: its
// default action back, unblocked, raised. Async-signal-safe, so that a
// handler ends the process this way too. Its parent then sees the signal in
// the wait status (a shell prints "Terminated", a service manager counts a
// kill) rather than an exit status that the program made up.
[[noreturn]] void dieBy(int signal);

}  // namespace pelmora
