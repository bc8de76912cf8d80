#pragma once

#include <cstdint>
#include <string_view>

#include "platform/display.hpp"

namespace pelmora {

// Light grey on black: the one attribute of every cell the program writes
// or blanks.
inline constexpr std::uint8_t TextAttribute = 7;

// The screen model: where the next character goes, how a full line wraps and
// how the scroll area moves. Printing scrolls lines 1 to H - 1 only; line H
// belongs to the key-label line and is never moved by printing.
class Screen {
 public:
  explicit Screen(Display& display);

  int width() const { return width_; }
  int height() const { return height_; }
  int scrollBottom() const { return height_ - 1; }
  int line() const { return line_; }
  // 1 to width() + 1; width() + 1 means the line is full.
  int column() const { return column_; }
  // How often the scroll area has moved up so far; lets a caller follow a
  // position on the screen as its contents move.
  long scrolls() const { return scrolls_; }

  void clear();
  void writeChar(std::uint8_t c);
  // The characters in order, each by the rule for one character; whatever
  // fits on the current line goes to the display in one piece.
  void writeText(std::string_view text);
  void lineBreak();
  // Text followed by a line break, moving to a fresh line first when the
  // text does not fit in what is left of this one.
  void printLine(std::string_view text);
  void moveTo(int line, int column);

  bool keyLabelsShown() const { return keyLabels_; }
  void showKeyLabels(bool on);
  void redrawLastLine();

  // Shows the cursor where the model has it and hands the output over.
  void present(CursorShape shape);

 private:
  Display& display_;
  int width_;
  int height_;
  int line_ = 1;
  int column_ = 1;
  long scrolls_ = 0;
  bool keyLabels_ = false;
};

}  // namespace pelmora
