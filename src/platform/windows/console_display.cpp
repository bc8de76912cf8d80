#include "platform/windows/console_display.hpp"

#include <algorithm>
#include <vector>

#include "platform/cp437.hpp"

namespace pelmora {

namespace {

// The cursor's sizes, in percent of the cell: an underline in overwrite
// mode, the lower half of the cell in insert mode.
constexpr DWORD UnderlineSize = 15;
constexpr DWORD BlockSize = 50;

// The beep of a PC's speaker: its pitch and length.
constexpr DWORD BellFrequency = 800;
constexpr DWORD BellMilliseconds = 200;

}  // namespace

ConsoleDisplay::ConsoleDisplay(HANDLE output) : output_(output) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (output_ == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(output_, &info)) {
    output_ = INVALID_HANDLE_VALUE;
    return;
  }
  bufferWidth_ = info.dwSize.X;
  top_ = info.srWindow.Top;
  left_ = info.srWindow.Left;
  width_ = std::max(info.srWindow.Right - info.srWindow.Left + 1, 1);
  height_ = std::max(info.srWindow.Bottom - info.srWindow.Top + 1, 2);
  cursorFound_ = GetConsoleCursorInfo(output_, &foundCursor_) != 0;
}

COORD ConsoleDisplay::cell(int line, int column) const {
  return COORD{static_cast<SHORT>(left_ + column - 1), static_cast<SHORT>(top_ + line - 1)};
}

// One call for the whole run of characters, each shown as its code page 437
// glyph.
void ConsoleDisplay::write(int line, int column, std::string_view chars, std::uint8_t attribute) {
  if (!usable() || chars.empty()) return;
  std::vector<CHAR_INFO> cells(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    cells[i].Char.UnicodeChar =
        static_cast<WCHAR>(cp437::glyph(static_cast<std::uint8_t>(chars[i])));
    cells[i].Attributes = attribute;
  }
  const COORD from = cell(line, column);
  SMALL_RECT area{from.X, from.Y, static_cast<SHORT>(from.X + chars.size() - 1), from.Y};
  WriteConsoleOutputW(output_, cells.data(), COORD{static_cast<SHORT>(chars.size()), 1},
                      COORD{0, 0}, &area);
}

void ConsoleDisplay::clearLines(int first, int last, std::uint8_t attribute) {
  if (!usable() || last < first) return;
  const COORD from = cell(first, 1);
  const auto count = static_cast<DWORD>(width_) * static_cast<DWORD>(last - first + 1);
  DWORD done = 0;
  // Whole lines of the buffer lie one after the other: one call fills them.
  if (left_ == 0 && bufferWidth_ == width_) {
    FillConsoleOutputCharacterW(output_, L' ', count, from, &done);
    FillConsoleOutputAttribute(output_, attribute, count, from, &done);
    return;
  }
  for (int line = first; line <= last; ++line) {
    FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(width_), cell(line, 1), &done);
    FillConsoleOutputAttribute(output_, attribute, static_cast<DWORD>(width_), cell(line, 1),
                               &done);
  }
}

void ConsoleDisplay::scrollUp(int first, int last, std::uint8_t attribute) {
  if (!usable() || last < first) return;
  if (last == first) {
    clearLines(first, last, attribute);
    return;
  }
  const COORD top = cell(first, 1);
  const COORD bottom = cell(last, width_);
  // Lines first+1..last move to line first; nothing outside first..last
  // changes, and the line they leave is filled with blanks.
  const SMALL_RECT moved{top.X, static_cast<SHORT>(top.Y + 1), bottom.X, bottom.Y};
  const SMALL_RECT clip{top.X, top.Y, bottom.X, bottom.Y};
  CHAR_INFO blank;
  blank.Char.UnicodeChar = L' ';
  blank.Attributes = attribute;
  ScrollConsoleScreenBufferW(output_, &moved, &clip, top, &blank);
}

void ConsoleDisplay::placeCursor(int line, int column) {
  cursorLine_ = line;
  cursorColumn_ = std::min(column, width_);
  cursorMoved_ = true;
}

void ConsoleDisplay::setCursorShape(CursorShape shape) {
  if (!shapeSet_ || shape != shape_) shapeChanged_ = true;
  shapeSet_ = true;
  shape_ = shape;
}

void ConsoleDisplay::bell() {
  Beep(BellFrequency, BellMilliseconds);
}

// The cursor is put in place once per console operation, not after every
// step that moves it.
void ConsoleDisplay::flush() {
  if (!usable()) return;
  if (cursorMoved_) SetConsoleCursorPosition(output_, cell(cursorLine_, cursorColumn_));
  if (shapeChanged_) {
    CONSOLE_CURSOR_INFO info{shape_ == CursorShape::Block ? BlockSize : UnderlineSize,
                             shape_ != CursorShape::Hidden};
    SetConsoleCursorInfo(output_, &info);
  }
  cursorMoved_ = shapeChanged_ = false;
}

void ConsoleDisplay::restore() {
  if (!usable()) return;
  flush();
  if (cursorFound_) SetConsoleCursorInfo(output_, &foundCursor_);
}

}  // namespace pelmora
