#pragma once

#include <termios.h>

#include <string_view>

namespace pelmora::rescue {

// What it takes to put the terminal back as it was found, kept where a
// signal handler can reach it: a crash, a stop or a kill must never leave
// the user's terminal in raw mode, with a scroll region or with the
// keyboard protocol on. Everything here that a handler calls is
// async-signal-safe; the setters block signals while they change it.

// The modes to change back to (`found`) and to apply again after a stop
// (`raw`), on terminal `fd`.
void keepModes(int fd, const termios& found, const termios& raw);
void forgetModes();

// The terminal's output, where the undo and redo pieces go.
void keepOutput(int fd);

// The pieces of output that take back what the program turned on, and that
// turn it on again after a stop. Each piece has a slot, so that each mode
// pushes and drops its own undo.
enum class Slot { Keyboard, Display, Count };
void keepUndo(Slot slot, std::string_view undo, std::string_view redo);
void dropUndo(Slot slot);

// Called with true when the first thing to put back is kept, and with false
// when the last is gone: the handlers that use this rescue are needed only
// in between.
void onArmed(void (*arm)(bool needed));

// Where the program's cursor stands, so that what the shell prints next
// comes below the program's last output.
void noteCursor(int line, int column);

// Async-signal-safe: writes every undo (keyboard first, then display), moves
// the cursor below its last known place, and changes the modes back.
void restoreNow();
// Async-signal-safe: after a stop, the modes and the redo output again.
void resumeNow();

}  // namespace pelmora::rescue
