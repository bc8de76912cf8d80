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

// The terminal's settings to change back to (`found`) and to apply again
// after a stop (`raw`), on terminal `fd`: `raw` is applied here.
void enterSettings(int fd, const termios& found, const termios& raw);
// Puts the found settings back, for good.
void leaveSettings();

// The terminal's output, where the undo and redo pieces go.
void keepOutput(int fd);

// The owners of what the program turns on by output, in the order that a
// stop, a crash or a kill gives it back: the keyboard protocol first, the
// mode that is worst to leave behind, then xterm's key reports, then the
// display's modes; the terminal's settings come last of all. The continue
// takes the terminal again in the reverse order. Each owner keeps the undo
// of what it has on now, and the redo that turns it on again after a stop.
enum class Slot { Keyboard, KeyReports, Display, Count };
void keepUndo(Slot slot, std::string_view undo, std::string_view redo);
void dropUndo(Slot slot);

// A mode that an owner turns on by output of its own: what turns it on,
// beside what turns it off. turnOn() sends `set` and keeps `undo`, with
// `set` as the redo; turnOff() sends `undo` and drops it; each together, so
// that no stop can come between the two and undo what is not yet done.
// While the terminal is given back nothing is sent: the mode comes back
// with the redo, or stays off.
struct Mode {
  Slot slot;
  std::string_view set;
  std::string_view undo;
};
void turnOn(const Mode& mode);
void turnOff(const Mode& mode);

// Called with true when the first thing to put back is kept, and with false
// when the last is gone: the handlers that use this rescue are needed only
// in between.
void onArmed(void (*arm)(bool needed));

// Where the program's cursor stands, so that what the shell prints next
// comes below the program's last output.
void noteCursor(int line, int column);

// The stop and the continue, one symmetric pair; a crash or a kill gives
// the terminal back the same way. Both are async-signal-safe, and neither
// waits for the terminal: what it does not take at once is dropped.
//
// giveBack(): every owner's undo in order, the cursor below its last known
// place, then the settings found. Does nothing while the terminal is given
// back already, so that every undo is sent once.
void giveBack();
// takeBack(): once the program is in the foreground, the raw settings, then
// every owner's redo in the reverse order. The settings are set again on
// every continue, since a shell may have changed them meanwhile; the redo
// goes out only after its undo went out, so that a continue without a stop
// turns nothing on twice, and a mode whose undo the terminal did not take is
// not turned on again either. Returns whether it took the terminal back.
bool takeBack();
// The stop that the terminal's suspend key makes, for a program that reads
// the key itself: the terminal given back, then the whole process group
// stopped, as the terminal stops it. So a shell or a make that started the
// program stops with it, and the shell that waits for them takes the
// terminal. The program's own stop comes as the signals are let through
// again, by its handler; the continue takes the terminal back.
void stopJob();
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
