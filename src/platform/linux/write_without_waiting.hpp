#pragma once

#include <cstddef>

namespace pelmora {

// Async-signal-safe: writes what the descriptor takes at once and drops the
// rest, for a signal handler, which may not wait, and for output that was
// given up. The descriptor's file status flags are left alone: they belong
// to the open file description that it shares with whoever else has it open
// (the shell), and a kill between a change and its undo would leave the
// change to them. Returns whether every byte went.
bool writeWithoutWaiting(int fd, const char* bytes, std::size_t length);

}  // namespace pelmora
