#pragma once

#include <termios.h>

#include <string_view>

namespace pelmora::rescue {

// What it takes to put the terminal back as it was found, kept where a
// signal handler can reach it: a crash, a stop or a kill must never leave
// the user's terminal in raw mode, with a scroll region or with the
// keyboard protocol on. Everything here that a handler calls is
// async-signal-safe and never waits for the terminal: a handler that waited
// for a terminal that takes nothing would hold a crash or a stop for good.
// The setters block signals while they change it.

// The modes to change back to (`found`) and to apply again after a stop
// (`raw`), on terminal `fd`: `raw` is applied here.
void enterModes(int fd, const termios& found, const termios& raw);
// Puts the found modes back, for good.
void leaveModes();

// The terminal's output, where the undo and redo pieces go.
void keepOutput(int fd);

// The pieces of output that take back what the program turned on, and that
// turn it on again after a stop. Each piece has a slot, so that each mode
// pushes and drops its own undo.
enum class Slot { Keyboard, KeyReports, Display, Count };
void keepUndo(Slot slot, std::string_view undo, std::string_view redo);
void dropUndo(Slot slot);
// The same, together with the output `now` that turns the mode on or off,
// so that no stop can come between the two and undo what is not yet done.
// While the terminal is given back, `now` is not sent: the mode comes back
// with the redo, or stays off.
void applyMode(Slot slot, std::string_view now, std::string_view undo, std::string_view redo);
void releaseMode(Slot slot, std::string_view now);

// Called with true when the first thing to put back is kept, and with false
// when the last is gone: the handlers that use this rescue are needed only
// in between.
void onArmed(void (*arm)(bool needed));

// Where the program's cursor stands, so that what the shell prints next
// comes below the program's last output.
void noteCursor(int line, int column);

// Async-signal-safe: gives the terminal back, as for a stop or the end:
// writes every undo (keyboard first, then display), moves the cursor below
// its last known place, and changes the modes back, at once. What the
// terminal does not take at once is dropped. Does nothing while the terminal
// is given back already, so that every undo is sent once.
void restoreNow();
// Async-signal-safe: takes the terminal again after a stop, once the
// program is in the foreground: its modes, and the redo output of what was
// given back. Idempotent: the redo goes out only after its undo went out,
// so a continue without a stop changes nothing but the terminal's
// settings, which a shell may have changed meanwhile, and a mode whose undo
// the terminal did not take is not turned on twice. Returns whether it took
// the terminal back.
bool resumeNow();
// Async-signal-safe: whether the program has the terminal now, in the
// foreground and not given back.
bool holdsTerminal();

// The program gives up its output to the terminal: a write of it waited for
// a terminal that takes nothing until a signal asked the program to end.
// From then on nothing waits for the terminal: what goes out goes only as
// far as the terminal takes it at once, and the modes change back without
// waiting for the output to drain.
void giveUpOutput();
bool outputGivenUp();

}  // namespace pelmora::rescue
