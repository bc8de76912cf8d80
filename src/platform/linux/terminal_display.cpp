#include "platform/linux/terminal_display.hpp"

#include <algorithm>

#include "platform/cp437.hpp"
#include "platform/linux/terminal_output.hpp"
#include "platform/linux/terminal_rescue.hpp"
#include "platform/linux/terminal_size.hpp"

namespace pelmora {

namespace {

// The sequences this display sends (VT100/ECMA-48 and xterm):
constexpr std::string_view HideCursor = "\x1b[?25l";       // DECTCEM off
constexpr std::string_view ShowCursor = "\x1b[?25h";       // DECTCEM on
constexpr std::string_view GreyOnBlack = "\x1b[0;37;40m";  // SGR: light grey on black
constexpr std::string_view EraseLine = "\x1b[2K";          // EL 2
constexpr std::string_view EraseScreen = "\x1b[2J";        // ED 2
constexpr std::string_view ResetRegion = "\x1b[r";         // DECSTBM: the whole screen
constexpr std::string_view ResetAttributes = "\x1b[0m";    // SGR 0
constexpr std::string_view UnderlineCursor = "\x1b[4 q";   // DECSCUSR 4: steady underline
constexpr std::string_view BlockCursor = "\x1b[2 q";       // DECSCUSR 2: steady block
// DECSCUSR 0: the terminal's configured style, for a terminal that does not
// say which style it had.
constexpr std::string_view DefaultCursor = "\x1b[0 q";
// The Linux console ignores DECSCUSR; its own cursor sequence gives the
// size, 0 its configured default. Nothing asks it what colours it shows,
// but DECSC saves them with the cursor, and DECRC gives them back.
constexpr std::string_view ConsoleUnderline = "\x1b[?2c";
constexpr std::string_view ConsoleBlock = "\x1b[?6c";
constexpr std::string_view ConsoleDefaultCursor = "\x1b[?0c";
constexpr std::string_view SaveState = "\0337";     // DECSC: ESC 7
constexpr std::string_view RestoreState = "\0338";  // DECRC: ESC 8
constexpr char Bell = '\a';
constexpr char Blank = ' ';

// CUP, its parameters left out where they are 1.
std::string cursorTo(int line, int column) {
  std::string move = "\x1b[";
  if (line != 1 || column != 1) move += std::to_string(line);
  if (column != 1) move += ';' + std::to_string(column);
  return move + 'H';
}

// A move along the line the cursor is on: a carriage return to column 1,
// backspaces to the left, CUF to the right.
std::string alongTheLine(int from, int to) {
  if (to == 1) return "\r";
  if (to < from) return std::string(static_cast<std::size_t>(from - to), '\b');
  return "\x1b[" + (to - from == 1 ? std::string() : std::to_string(to - from)) + 'C';
}

}  // namespace

TerminalDisplay::TerminalDisplay(int fd, int width, int height, std::function<bool()> endAsked)
    : fd_(fd),
      endAsked_(std::move(endAsked)),
      width_(std::clamp(width, 1, MaxScreenColumns)),
      height_(std::clamp(height, 1, MaxScreenLines)),
      cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Blank),
      known_(static_cast<std::size_t>(height_), false) {}

char& TerminalDisplay::cell(int line, int column) {
  return cells_[static_cast<std::size_t>(line - 1) * static_cast<std::size_t>(width_) +
                static_cast<std::size_t>(column - 1)];
}

std::string TerminalDisplay::scrollRegion() const {
  return "\x1b[1;" + std::to_string(height_ - 1) + 'r';
}

// The first output sets the attribute to light grey on black, and the scroll
// region again when it was set before (the terminal lost it, or it was given
// back for a stop).
void TerminalDisplay::takeOver() {
  if (tookOver_) return;
  tookOver_ = true;
  typedInPlace_ = false;
  if (linuxConsole_ && !stateSaved_) {
    out_ += SaveState;
    stateSaved_ = true;
  }
  if (regionSet_) {
    out_ += scrollRegion();
    termLine_ = 0;
  }
  out_ += GreyOnBlack;
  keepRescue();
}

// The scroll region (the lines above the last one) is set only when the
// screen first scrolls: most runs never do, and what is never set need not
// be given back. Setting it moves the terminal's cursor, so its position is
// unknown afterwards.
void TerminalDisplay::setScrollRegion() {
  takeOver();
  if (regionSet_) return;
  regionSet_ = true;
  out_ += scrollRegion();
  termLine_ = 0;
  keepRescue();
}

// What a crash or a stop must undo: the scroll region once set, the
// attribute, the cursor's visibility, which any flush may have changed, and
// its shape once the program has set one.
void TerminalDisplay::keepRescue() {
  if (fd_ < 0) return;
  std::string undo = regionSet_ ? std::string(ResetRegion) : std::string();
  undo += stateSaved_ ? RestoreState : ResetAttributes;
  if (shapeChanged_) undo += cursorStyleUndo();
  undo += ShowCursor;
  // After a continue the console's colours are saved anew: the shell may
  // have changed them meanwhile.
  std::string redo = stateSaved_ ? std::string(SaveState) : std::string();
  if (regionSet_) redo += scrollRegion();
  redo += GreyOnBlack;
  rescue::keepOutput(fd_);
  rescue::keepUndo(rescue::Slot::Display, undo, redo);
}

std::string TerminalDisplay::cursorStyleUndo() const {
  if (linuxConsole_) return std::string(ConsoleDefaultCursor);
  if (!foundStyle_) return std::string(DefaultCursor);
  return "\x1b[" + std::to_string(*foundStyle_) + " q";
}

std::string_view TerminalDisplay::shapeSequence(CursorShape shape) const {
  if (shape == CursorShape::Block) return linuxConsole_ ? ConsoleBlock : BlockCursor;
  return linuxConsole_ ? ConsoleUnderline : UnderlineCursor;
}

void TerminalDisplay::foundCursorStyle(int style) {
  foundStyle_ = style;
  if (tookOver_) keepRescue();
}

// The shortest way there: a move along the line, a carriage return and
// line feeds down to a line of the scroll region (a line feed never reaches
// its bottom margin from above, so nothing scrolls), or an absolute move.
void TerminalDisplay::moveTerminalCursor(int line, int column) {
  if (termLine_ == line && termColumn_ == column) return;
  typedInPlace_ = false;
  const bool known = termLine_ != 0 && termColumn_ != 0;
  const std::string absolute = cursorTo(line, column);
  if (known && line == termLine_) {
    const std::string along = alongTheLine(termColumn_, column);
    out_ += along.size() < absolute.size() ? along : absolute;
  } else if (known && column == 1 && line > termLine_ && line <= height_ - 1 &&
             static_cast<std::size_t>(line - termLine_ + 1) < absolute.size()) {
    if (termColumn_ != 1) out_ += '\r';
    out_.append(static_cast<std::size_t>(line - termLine_), '\n');
  } else {
    out_ += absolute;
  }
  termLine_ = line;
  termColumn_ = column;
}

void TerminalDisplay::emitCells(int line, int column, std::size_t count) {
  takeOver();
  moveTerminalCursor(line, column);
  for (std::size_t i = 0; i < count; ++i) {
    out_ += cp437::glyphUtf8(static_cast<std::uint8_t>(cell(line, column + static_cast<int>(i))));
  }
  const int end = column + static_cast<int>(count);
  // A character in the last column leaves terminals in different states.
  if (end > width_) {
    termLine_ = 0;
  } else {
    termColumn_ = end;
  }
}

void TerminalDisplay::write(int line, int column, std::string_view chars, std::uint8_t) {
  if (line < 1 || line > height_ || column < 1 || column > width_) return;
  const std::size_t count = std::min(chars.size(), static_cast<std::size_t>(width_ - column + 1));
  std::copy_n(chars.begin(), count, &cell(line, column));
  emitCells(line, column, count);
}

bool TerminalDisplay::lineIsBlank(int line) const {
  const auto begin = cells_.begin() + (line - 1) * width_;
  return known_[static_cast<std::size_t>(line - 1)] &&
         std::all_of(begin, begin + width_, [](char c) { return c == Blank; });
}

void TerminalDisplay::clearLines(int first, int last, std::uint8_t) {
  first = std::max(first, 1);
  last = std::min(last, height_);
  if (first == 1 && last >= height_ - 1) {
    bool blank = true;
    for (int line = first; line <= last; ++line) blank = blank && lineIsBlank(line);
    if (blank) return;
    // One erase of the whole screen is far shorter than a line at a time;
    // the caller draws the last line again right after.
    takeOver();
    moveTerminalCursor(1, 1);
    out_ += EraseScreen;
    typedInPlace_ = false;
    std::fill(cells_.begin(), cells_.end(), Blank);
    std::fill(known_.begin(), known_.end(), true);
    return;
  }
  for (int line = first; line <= last; ++line) {
    if (lineIsBlank(line)) continue;
    const auto begin = cells_.begin() + (line - 1) * width_;
    std::fill(begin, begin + width_, Blank);
    known_[static_cast<std::size_t>(line - 1)] = true;
    takeOver();
    moveTerminalCursor(line, 1);
    out_ += EraseLine;
    typedInPlace_ = false;
  }
}

void TerminalDisplay::scrollUp(int first, int last, std::uint8_t) {
  const auto top = cells_.begin() + (first - 1) * width_;
  std::move(top + width_, cells_.begin() + last * width_, top);
  std::fill(cells_.begin() + (last - 1) * width_, cells_.begin() + last * width_, Blank);
  const auto knownTop = known_.begin() + (first - 1);
  std::move(knownTop + 1, known_.begin() + last, knownTop);
  known_[static_cast<std::size_t>(last - 1)] = true;
  if (first == 1 && last == height_ - 1) {
    // A line feed on the last line of the scroll region moves the region
    // alone; the last screen line stays where it is.
    setScrollRegion();
    moveTerminalCursor(last, 1);
    out_ += '\n';
    typedInPlace_ = false;
    return;
  }
  for (int line = first; line <= last; ++line) emitCells(line, 1, static_cast<std::size_t>(width_));
}

void TerminalDisplay::placeCursor(int line, int column) {
  cursorLine_ = std::clamp(line, 1, height_);
  cursorColumn_ = std::clamp(column, 1, width_);
}

void TerminalDisplay::setCursorShape(CursorShape shape) {
  shape_ = shape;
}

void TerminalDisplay::bell() {
  out_ += Bell;
}

void TerminalDisplay::flush() {
  writeToTerminal(fd_, drawnBatch(true), endAsked_);
  rescue::noteCursor(cursorLine_, cursorColumn_);
}

// Drawing happens with the cursor hidden, so that it is not seen jumping
// about; the cursor is then put where the model has it and shown in its
// shape, or left hidden. Characters typed where the cursor stands, which
// leave it just after them, need no hiding: that is most of the typing.
std::string TerminalDisplay::drawnBatch(bool hideIdleCursor) {
  const bool visible = shape_ != CursorShape::Hidden;
  const std::string drawing = std::move(out_);
  out_.clear();
  const bool typedInPlace = typedInPlace_;
  std::string cursor;
  if (visible) {
    moveTerminalCursor(cursorLine_, cursorColumn_);
    if (shape_ != termShape_) {
      out_ += shapeSequence(shape_);
      termShape_ = shape_;
      if (!shapeChanged_) {
        shapeChanged_ = true;
        keepRescue();
      }
    }
    cursor = std::move(out_);
    out_.clear();
  }
  typedInPlace_ = true;
  std::string batch;
  if (!drawing.empty() && termVisible_ && !(visible && typedInPlace && cursor.empty())) {
    batch += HideCursor;
    termVisible_ = false;
  }
  batch += drawing;
  batch += cursor;
  if (visible && !termVisible_) {
    batch += ShowCursor;
    termVisible_ = true;
  }
  // A cursor that is to be hidden is hidden even when nothing was drawn: it
  // may stand over a cell that is not its own (a reply whose cell has
  // scrolled away). The end shows it anyway.
  if (hideIdleCursor && !visible && termVisible_) {
    batch += HideCursor;
    termVisible_ = false;
  }
  return batch;
}

std::string TerminalDisplay::undoSequence() const {
  std::string undo;
  if (regionSet_) undo += ResetRegion;
  if (stateSaved_) {
    undo += RestoreState;
  } else if (regionSet_ || tookOver_) {
    undo += ResetAttributes;
  }
  // Resetting the region homes the cursor, and DECRC takes it to where
  // DECSC found it; put it back where our output left it, so the shell's
  // prompt follows the program's last line.
  if (regionSet_ || stateSaved_) undo += cursorTo(cursorLine_, cursorColumn_);
  if (shapeChanged_) undo += cursorStyleUndo();
  undo += ShowCursor;
  return undo;
}

// What is still to draw and the undo go out in one write.
void TerminalDisplay::restore() {
  std::string batch = drawnBatch(false);
  // The shell's prompt follows the program's last line: the terminal's
  // cursor goes where the model has it, since the move to the next line
  // after a reply travels with the next output only. (Resetting a scroll
  // region homes the cursor, so the undo itself puts it back then.)
  if (tookOver_ && !regionSet_) moveTerminalCursor(cursorLine_, cursorColumn_);
  batch += out_;
  out_.clear();
  batch += undoSequence();
  writeToTerminal(fd_, batch, endAsked_);
  rescue::dropUndo(rescue::Slot::Display);
  termVisible_ = true;
}

// Before its first output the screen holds nothing of the program's, and
// stays as it was found.
void TerminalDisplay::redrawAll() {
  if (!tookOver_) return;
  tookOver_ = false;
  termVisible_ = true;
  termShape_ = CursorShape::Hidden;
  takeOver();
  for (int line = 1; line <= height_; ++line) {
    moveTerminalCursor(line, 1);
    out_ += EraseLine;
    emitCells(line, 1, static_cast<std::size_t>(width_));
  }
  flush();
}

}  // namespace pelmora
