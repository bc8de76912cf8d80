#pragma once

#include <optional>

namespace pelmora {

// The state of the Shift, Ctrl and Alt keys on a Linux virtual console (a
// bit for each); nothing on any other terminal. The console encodes no
// modifier keys in what it sends, so this is the only way to see one
// pressed alone there.
std::optional<int> linuxConsoleShiftState(int fd);

}  // namespace pelmora
