/*
 * Tracks a position of its own while sending cells to the display. writeText wraps through
 * lineBreak, which scrolls and counts at the bottom of the scroll area. The display's cursor is
 * placed and its output flushed only in present.
 */
#include "console/screen.hpp"

#include <algorithm>
#include <string>

#include "console/key_label_line.hpp"

namespace pelmora {

// At least two lines, so that the scroll area above the label line has one.
Screen::Screen(Display& display)
    : display_(display),
      width_(std::max(display.width(), 1)),
      height_(std::max(display.height(), 2)) {}

void Screen::clear() {
  display_.clearLines(1, scrollBottom(), TextAttribute);
  redrawLastLine();
  line_ = 1;
  column_ = 1;
}

void Screen::redrawLastLine() {
  if (keyLabels_) {
    display_.write(height_, 1, keyLabelLine(width_), TextAttribute);
  } else {
    display_.clearLines(height_, height_, TextAttribute);
  }
}

void Screen::showKeyLabels(bool on) {
  keyLabels_ = on;
  redrawLastLine();
}

void Screen::writeChar(std::uint8_t c) {
  const char ch = static_cast<char>(c);
  writeText(std::string_view(&ch, 1));
}

void Screen::writeText(std::string_view text) {
  while (!text.empty()) {
    // A full line breaks only when another character comes, so text that just fills the bottom
    // line does not scroll it.
    if (column_ > width_) lineBreak();
    const auto room = static_cast<std::size_t>(width_ - column_ + 1);
    const std::string_view piece = text.substr(0, room);
    display_.write(line_, column_, piece, TextAttribute);
    column_ += static_cast<int>(piece.size());
    text.remove_prefix(piece.size());
  }
}

void Screen::lineBreak() {
  column_ = 1;
  if (line_ == scrollBottom()) {
    display_.scrollUp(1, scrollBottom(), TextAttribute);
    ++scrolls_;
  } else if (line_ < height_) {
    // On the label line neither branch applies: only the column goes back.
    ++line_;
  }
}

void Screen::printLine(std::string_view text) {
  const auto room = static_cast<std::size_t>(width_ - column_ + 1);
  // At column 1 a break would only leave an empty line, so long text wraps from there.
  if (text.size() > room && column_ != 1) lineBreak();
  writeText(text);
  lineBreak();
}

void Screen::moveTo(int line, int column) {
  line_ = std::clamp(line, 1, height_);
  column_ = std::clamp(column, 1, width_ + 1);
}

void Screen::present(CursorShape shape) {
  display_.placeCursor(line_, column_);
  display_.setCursorShape(shape);
  display_.flush();
}

}  // namespace pelmora
