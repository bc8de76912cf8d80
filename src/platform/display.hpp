#pragma once

#include <cstdint>
#include <string_view>

namespace pelmora {

enum class CursorShape : std::uint8_t { Hidden, Underline, Block };

// The text display: a grid of cells, lines and columns counted from 1.
// Characters are 8-bit codes of code page 437; every one of them, control
// codes included, is shown as its glyph. Output may be held back until
// flush(), which each console operation calls once at its end.
class Display {
 public:
  virtual ~Display() = default;

  virtual int width() const = 0;
  virtual int height() const = 0;

  // Writes the characters from (line, column) on; they must fit on the line.
  virtual void write(int line, int column, std::string_view chars, std::uint8_t attribute) = 0;
  virtual void clearLines(int first, int last, std::uint8_t attribute) = 0;
  // Moves lines first+1..last up by one; `last` becomes blank.
  virtual void scrollUp(int first, int last, std::uint8_t attribute) = 0;
  // Column may be width() + 1 (past the end of a full line); the visible
  // cursor then stands on the last column.
  virtual void placeCursor(int line, int column) = 0;
  virtual void setCursorShape(CursorShape shape) = 0;
  virtual void bell() = 0;
  virtual void flush() = 0;

  // Puts the display back as it was found: cursor shape and visibility,
  // terminal modes. The contents and the cursor position stay.
  virtual void restore() = 0;
};

}  // namespace pelmora
