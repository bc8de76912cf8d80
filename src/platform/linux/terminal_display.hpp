#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.hpp"

namespace pelmora {

// The display on a VT/ANSI terminal. Keeps a model of every cell, so that
// the screen can be drawn again (after the program was stopped and
// continued), and sends the terminal only what changed: output is gathered
// and written once per flush, with the cursor hidden while it is drawn.
class TerminalDisplay : public Display {
 public:
  // fd < 0: there is no terminal; everything is kept in the model only.
  // `endAsked` tells whether a signal asks the program to end, so that
  // output to a terminal that takes nothing is given up then.
  TerminalDisplay(int fd, int width, int height, std::function<bool()> endAsked = {});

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

  // Draws every cell again, as after the terminal was used by something
  // else; the terminal modes are set up anew.
  // Also after the window changed size: terminals reset the scroll region
  // then, and may have lost lines. The screen keeps the size it had at
  // start-up.
  void redrawAll();
  // The cursor style (as DECSCUSR numbers it) that the terminal had at
  // start-up: what the end puts back.
  void foundCursorStyle(int style);
  // The terminal is a Linux virtual console: it has a cursor sequence of
  // its own, and the colours it was found in are saved rather than asked.
  // Told before the first output.
  void onLinuxConsole() { linuxConsole_ = true; }
  // The bytes that put the terminal back as it was found, for the current
  // cursor position: what restore() sends.
  std::string undoSequence() const;

 private:
  // The output gathered since the last flush, with the cursor hidden around
  // it where needed and then placed and shown as the model has it.
  std::string drawnBatch(bool hideIdleCursor);
  void takeOver();
  void setScrollRegion();
  std::string scrollRegion() const;
  void keepRescue();
  std::string cursorStyleUndo() const;
  std::string_view shapeSequence(CursorShape shape) const;
  void moveTerminalCursor(int line, int column);
  void emitCells(int line, int column, std::size_t count);
  char& cell(int line, int column);
  bool lineIsBlank(int line) const;

  int fd_;
  std::function<bool()> endAsked_;
  int width_;
  int height_;
  std::vector<char> cells_;  // code-page-437 codes; a blank is ' '
  // Lines whose cells are known to match the terminal's; at start-up the
  // terminal shows whatever was there before.
  std::vector<bool> known_;
  std::string out_;

  bool tookOver_ = false;   // the attribute is set
  bool regionSet_ = false;  // the scroll region is set (kept over a stop)
  // Whether the output since the last flush only wrote characters where the
  // terminal's cursor stood.
  bool typedInPlace_ = true;
  bool shapeChanged_ = false;
  bool linuxConsole_ = false;
  bool stateSaved_ = false;  // the console's colours are saved (DECSC)
  std::optional<int> foundStyle_;
  // The terminal's cursor as our output left it; 0 when unknown (after a
  // write into the last column, terminals differ on where it stands).
  int termLine_ = 0;
  int termColumn_ = 0;
  bool termVisible_ = true;
  CursorShape termShape_ = CursorShape::Hidden;

  int cursorLine_ = 1;
  int cursorColumn_ = 1;
  CursorShape shape_ = CursorShape::Hidden;
};

}  // namespace pelmora
