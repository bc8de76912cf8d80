#pragma once

#include <optional>

#include "platform/key.hpp"

namespace pelmora {

// The state of the Shift, Ctrl and Alt keys on a Linux virtual console (a
// bit for each); nothing on any other terminal. The console encodes no
// modifier keys in what it sends, so this is the only way to see one
// pressed alone there.
std::optional<int> linuxConsoleShiftState(int fd);

// Whether `fd` is a Linux virtual console: one that answers for its shift
// state. Behind a pseudo-terminal (script, ssh, sudo with use_pty) it is
// not, even when the console is what shows it.
bool isLinuxConsole(int fd);

// `key` as it was pressed, with the console's shift state `shiftState`.
// Under the console's default keymap Ctrl with a cursor key, or with one of
// the six keys above them, sends the same bytes as the key alone (Ctrl-Left
// is ESC [ D, as Left is): only the shift state tells the Ctrl form apart.
// Every other key says its Ctrl itself and comes back unchanged.
Key withConsoleCtrl(Key key, int shiftState);

// The same, with the shift state read from console `fd` as the key arrives,
// while Ctrl is still held; read only for the keys that need it.
Key withHeldConsoleCtrl(Key key, int fd);

}  // namespace pelmora
