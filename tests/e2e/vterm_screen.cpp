/*
 * Feeds a program's terminal output to a libvterm emulator and lets tests ask what the screen
 * would show. Bytes enter through feed; while libvterm parses them it calls back into the object,
 * which gathers the terminal's replies, cursor properties and bells. Text, colours and cursor
 * position are not mirrored but read from libvterm on request, with lines and columns counted from
 * 1. The text and colour queries go through one bounds-checked cell lookup.
 */
#include "e2e/vterm_screen.hpp"
#include <cstdio>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace pelmora::e2e {
namespace {

// The cell to the right of a double-width glyph holds this in place of a
// character.
constexpr std::uint32_t WideGlyphContinuation = 0xFFFFFFFF;

// The lead byte carries the top bits and each following byte six more: 0x2550 falls in the
// three-byte range and becomes E2 95 90.
void appendUtf8(std::string& out, std::uint32_t code) {
  auto byte = [&out](std::uint32_t value) { out += static_cast<char>(value); };
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    byte(0xC0 | (code >> 6));
    byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    byte(0xE0 | (code >> 12));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  } else {
    byte(0xF0 | (code >> 18));
    byte(0x80 | ((code >> 12) & 0x3F));
    byte(0x80 | ((code >> 6) & 0x3F));
    byte(0x80 | (code & 0x3F));
  }
}

void appendCell(std::string& out, const VTermScreenCell& cell) {
  // The wide glyph was already added from the cell to its left, so a line holding one has fewer
  // characters than columns.
  if (cell.chars[0] == WideGlyphContinuation) return;
  if (cell.chars[0] == 0) {
    out += ' ';
    return;
  }
  // A cell can hold a base character with combining marks; a zero ends the list unless the array
  // is full.
  for (std::uint32_t code : cell.chars) {
    if (code == 0) break;
    appendUtf8(out, code);
  }
}

std::optional<int> paletteIndex(const VTermColor& colour, bool isDefault) {
  // The default colour is ruled out first, so nothing is returned for it or for a direct RGB
  // colour, and an index means the program chose a palette entry.
  if (isDefault || !VTERM_COLOR_IS_INDEXED(&colour)) return std::nullopt;
  return colour.indexed.idx;
}

}  // namespace

const VTermScreenCallbacks VtermScreen::Callbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = &VtermScreen::onTermProp,
    .bell = &VtermScreen::onBell,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

std::ostream& operator<<(std::ostream& out, const CursorPosition& position) {
  return out << "line " << position.line << ", column " << position.column;
}

std::ostream& operator<<(std::ostream& out, CursorShape shape) {
  switch (shape) {
    case CursorShape::Block:
      return out << "block";
    case CursorShape::Underline:
      return out << "underline";
    case CursorShape::Bar:
      return out << "bar";
  }
  return out << "unknown shape";
}

// libvterm keeps the raw pointer to this object for its callbacks, so the object must stay at one
// address. Callbacks are set before the reset, or the first cursor properties would be missed.
VtermScreen::VtermScreen(int rows, int columns)
    : rows_(rows), columns_(columns), vterm_(vterm_new(rows, columns)) {
  if (!vterm_) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vterm_.get(), 1);
  vterm_output_set_callback(vterm_.get(), &VtermScreen::onOutput, this);
  screen_ = vterm_obtain_screen(vterm_.get());
  vterm_screen_set_callbacks(screen_, &Callbacks, this);
  // The reset reports the initial cursor properties through the callbacks.
  vterm_screen_reset(screen_, 1);
}

void VtermScreen::feed(std::string_view bytes) {
  vterm_input_write(vterm_.get(), bytes.data(), bytes.size());
}

// Hands over the gathered replies and leaves the store empty, so each reply is returned once.
std::string VtermScreen::takeReplies() {
  return std::exchange(replies_, {});
}

void VtermScreen::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vterm_.get(), rows, columns);
  // DECSTBM to the whole screen, which also homes the cursor as a real
  // terminal's reset of the region does not; so the cursor is put back.
  const CursorPosition at = cursor();
  feed("\x1b[r\x1b[" + std::to_string(std::min(at.line, rows)) + ';' +
       std::to_string(std::min(at.column, columns)) + 'H');
  // Drops all pending replies, also those from before the resize; a caller that wants them takes
  // them first.
  takeReplies();
}

std::string VtermScreen::line(int number) const {
  if (number < 1 || number > rows_) {
    throw std::out_of_range("no line " + std::to_string(number) + " on the screen");
  }
  std::string text;
  for (int column = 1; column <= columns_; ++column) appendCell(text, cell(number, column));
  // On a blank line the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  // Trailing spaces the program wrote are lost too.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string VtermScreen::text() const {
  std::string all;
  for (int number = 1; number <= rows_; ++number) {
    if (number > 1) all += '\n';
    all += line(number);
  }
  return all;
}

std::string VtermScreen::dump() const {
  std::ostringstream out;
  for (int number = 1; number <= rows_; ++number) {
    out << (number < 10 ? " " : "") << number << "|" << line(number) << "\n";
  }
  out << "cursor at " << cursor() << ", " << (cursorVisible_ ? "visible" : "hidden") << ", "
      << cursorShape_ << (cursorBlinking_ ? ", blinking" : ", steady") << "\n";
  return out.str();
}

CursorPosition VtermScreen::cursor() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_.get()), &position);
  return {.line = position.row + 1, .column = position.col + 1};
}

std::optional<int> VtermScreen::foregroundIndex(int line, int column) const {
  VTermScreenCell c = cell(line, column);
  return paletteIndex(c.fg, VTERM_COLOR_IS_DEFAULT_FG(&c.fg));
}

std::optional<int> VtermScreen::backgroundIndex(int line, int column) const {
  VTermScreenCell c = cell(line, column);
  return paletteIndex(c.bg, VTERM_COLOR_IS_DEFAULT_BG(&c.bg));
}

std::optional<std::string> VtermScreen::foregroundRgb(int line, int column) const {
  VTermScreenCell c = cell(line, column);
  // Tested before the conversion, since the hex text could not tell a default from the same colour
  // set explicitly.
  if (VTERM_COLOR_IS_DEFAULT_FG(&c.fg)) return std::nullopt;
  return rgbText(c.fg);
}

std::optional<std::string> VtermScreen::backgroundRgb(int line, int column) const {
  VTermScreenCell c = cell(line, column);
  if (VTERM_COLOR_IS_DEFAULT_BG(&c.bg)) return std::nullopt;
  return rgbText(c.bg);
}

// Takes the colour by value because the conversion overwrites it in place. Red 255, green 0, blue
// 128 gives #ff0080, seven characters and the terminating zero that fill the buffer.
std::string VtermScreen::rgbText(VTermColor colour) const {
  vterm_screen_convert_color_to_rgb(screen_, &colour);
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.rgb.red, colour.rgb.green,
                colour.rgb.blue);
  return text;
}

VTermScreenCell VtermScreen::cell(int line, int column) const {
  if (line < 1 || line > rows_ || column < 1 || column > columns_) {
    throw std::out_of_range("no cell at line " + std::to_string(line) + ", column " +
                            std::to_string(column));
  }
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{.row = line - 1, .col = column - 1}, &c);
  return c;
}

void VtermScreen::onOutput(const char* bytes, size_t length, void* self) {
  static_cast<VtermScreen*>(self)->replies_.append(bytes, length);
}

int VtermScreen::onTermProp(VTermProp prop, VTermValue* value, void* self) {
  auto& screen = *static_cast<VtermScreen*>(self);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      screen.cursorVisible_ = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORBLINK:
      screen.cursorBlinking_ = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      // Any shape other than underline or left bar counts as a block.
      screen.cursorShape_ = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE
                                ? CursorShape::Underline
                            : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::Bar
                                                                               : CursorShape::Block;
      break;
    default:
      break;
  }
  return 1;
}

int VtermScreen::onBell(void* self) {
  ++static_cast<VtermScreen*>(self)->bells_;
  return 1;
}

}  // namespace pelmora::e2e
