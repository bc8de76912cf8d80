#pragma once

#include <windows.h>

#include "platform/display.hpp"

namespace pelmora {

// The Windows console's screen buffer, written cell by cell: the visible
// window is the display, its top left cell line 1, column 1. Nothing of the
// screen found at start-up is cleared; what the program changes of the
// console (the cursor's size and visibility) is given back by restore().
// Without a console every call does nothing, on an 80 x 25 display.
class ConsoleDisplay : public Display {
 public:
  explicit ConsoleDisplay(HANDLE output);

  int width() const override { return width_; }
  int height() const override { return height_; }
  void write(int line, int column, std::string_view chars, std::uint8_t attribute) override;
  void clearLines(int first, int last, std::uint8_t attribute) override;
  void scrollUp(int first, int last, std::uint8_t attribute) override;
  void placeCursor(int line, int column) override;
  void setCursorShape(CursorShape shape) override;
  void bell() override;
  void flush() override;
  void restore() override;

 private:
  COORD cell(int line, int column) const;
  bool usable() const { return output_ != INVALID_HANDLE_VALUE; }

  HANDLE output_;
  int width_ = 80;
  int height_ = 25;
  int bufferWidth_ = 80;
  SHORT top_ = 0;
  SHORT left_ = 0;
  CONSOLE_CURSOR_INFO foundCursor_{25, TRUE};
  bool cursorFound_ = false;
  int cursorLine_ = 1;
  int cursorColumn_ = 1;
  CursorShape shape_ = CursorShape::Underline;
  bool cursorMoved_ = false;
  bool shapeChanged_ = false;
  bool shapeSet_ = false;  // the shape found at start-up is not known
};

}  // namespace pelmora
