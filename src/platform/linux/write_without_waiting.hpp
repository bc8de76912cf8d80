#pragma once

#include <cstddef>

namespace pelmora {

// Async-signal-safe: writes what the descriptor takes at once and drops the
// rest, for a signal handler, which may not wait, and for output that was
// given up. The descriptor is made non-blocking for the write alone: its
// file status flags, which it shares with whoever else has it open (the
// shell), are put back as they were. Returns whether every byte went.
bool writeWithoutWaiting(int fd, const char* bytes, std::size_t length);

}  // namespace pelmora
