#pragma once

#include "platform/output_terminal.hpp"

namespace pelmora {

// How a picture is drawn: as text, one printable character a place, or in
// the colours the terminal offers.
enum class ColourDepth { Text, Basic16, Indexed256, TrueColour };

struct PreviewRoom {
  ColourDepth depth;
  int columns;
  int lines;
};

// The most columns and lines a picture is given: more than any window
// shows, and a bounded cost for a COLUMNS that asks for more.
inline constexpr int MaxPreviewColumns = 1000;
inline constexpr int MaxPreviewLines = 1000;

// The drawing that suits `output`. Text where NO_COLOR is set, TERM is
// dumb, or the output is no terminal; otherwise 24-bit colour where
// COLORTERM says truecolor or 24bit, the 16 basic colours on the Linux
// console, and 256 colours elsewhere. A terminal gives its own size; text
// for a reader that is no terminal is 80 x 25. COLUMNS and LINES, where
// they hold a number, say otherwise.
PreviewRoom previewRoomOf(const OutputTerminal& output);

}  // namespace pelmora
