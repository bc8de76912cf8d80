#include "console/line_editor.hpp"

#include <algorithm>

#include "failure/run_time_failure.hpp"
#include "platform/ascii.hpp"

namespace pelmora {

namespace {

// Words are ASCII letters and digits; any other character stands between
// them.
bool isWordChar(unsigned char c) {
  return isAsciiLetterOrDigit(c);
}

constexpr std::size_t TabWidth = 8;

}  // namespace

LineEditor::LineEditor(KeySource& keys, Screen& screen, bool echo, std::function<void()> beep)
    : keys_(keys),
      screen_(screen),
      echo_(echo),
      beep_(std::move(beep)),
      cursorAfterEach_(echo && keys.readAhead()) {}

// Keys typed ahead are carried out one after the other and their changes
// drawn together: the cursor shows when the editor waits. Keys read ahead
// are never surely there, so when they are echoed the cursor shows before
// each of them.
EditedReply LineEditor::edit() {
  if (echo_) {
    // A prompt that filled its line leaves the reply to start on the next.
    if (screen_.column() > screen_.width()) screen_.lineBreak();
    origin_ = {screen_.line(), screen_.column()};
    originScrolls_ = screen_.scrolls();
  }
  if (cursorAfterEach_) showWaitingCursor();
  for (;;) {
    const std::span<const Key> keys = keys_.available();
    if (keys.empty()) {
      awaitKey();
    } else if (const std::optional<ReplyEnd> end = applyAvailable(keys)) {
      if (echo_) screen_.present(CursorShape::Hidden);
      return EditedReply{*end, line_};
    }
  }
}

// What is used is taken from the source even when a key's action raises.
std::optional<ReplyEnd> LineEditor::applyAvailable(std::span<const Key> keys) {
  struct Taken {
    KeySource& keys;
    std::size_t count = 0;
    ~Taken() { keys.take(count); }
  } taken{keys_};
  const bool cursorAfterEach = cursorAfterEach_;
  for (const Key& key : keys) {
    ++taken.count;
    if (const std::optional<ReplyEnd> end = apply(classifyKey(key))) return end;
    if (cursorAfterEach) showWaitingCursor();
  }
  return std::nullopt;
}

// No key is there: the characters waiting in the group go into the line
// and the cursor shows. Keys read ahead keep their group, since more are
// counted as coming with them, and had the cursor shown after the last.
void LineEditor::awaitKey() {
  if (!keys_.readAhead()) commitGroup();
  if (!cursorAfterEach_) showWaitingCursor();
  if (!keys_.wait()) {
    moveCursor(line_.size());
    throw RunTimeFailure(FailureKind::InputPastEnd);
  }
}

// Typing and Backspace, nearly all of what is typed, are told apart first,
// in few steps: a long run of them is carried out at the speed it is read.
std::optional<ReplyEnd> LineEditor::apply(KeyAction a) {
  if (a.action == EditAction::Type) {
    addToGroup(a.character);
    return std::nullopt;
  }
  // Not even the pending group notices a key the editor does not know.
  if (a.action == EditAction::Ignore) return std::nullopt;
  commitGroup();
  if (a.action != EditAction::Backspace) return applyEditingKey(a.action);
  backspace();
  return std::nullopt;
}

std::optional<ReplyEnd> LineEditor::applyEditingKey(EditAction action) {
  const std::size_t old = line_.size();
  switch (action) {
    case EditAction::Enter:
      return ReplyEnd::Enter;
    case EditAction::Break:
      // What was typed stays visible, with "*Break*" to follow after it.
      moveCursor(line_.size());
      return ReplyEnd::Break;
    case EditAction::EraseLine:
      insert_ = false;
      line_.clear();
      cursor_ = 0;
      redraw(0, old);
      break;
    case EditAction::EraseToEnd:
      insert_ = false;
      erase(cursor_, line_.size() - cursor_);
      break;
    case EditAction::Delete:
      if (cursor_ < line_.size()) erase(cursor_, 1);
      break;
    case EditAction::Left:
      insert_ = false;
      if (cursor_ > 0) moveCursor(cursor_ - 1);
      break;
    case EditAction::Right:
      insert_ = false;
      if (cursor_ < line_.size()) {
        moveCursor(cursor_ + 1);
      } else {
        addToGroup(' ');
      }
      break;
    case EditAction::Home:
      insert_ = false;
      moveCursor(0);
      break;
    case EditAction::End:
      insert_ = false;
      moveCursor(line_.size());
      break;
    case EditAction::WordLeft:
      insert_ = false;
      moveCursor(previousWord());
      break;
    case EditAction::WordRight:
      insert_ = false;
      moveCursor(nextWord());
      break;
    case EditAction::ToggleInsert:
      insert_ = !insert_;
      break;
    case EditAction::Tab:
      typeTab();
      break;
    case EditAction::Overwrite:
      insert_ = false;
      break;
    case EditAction::ToggleLabels:
      screen_.showKeyLabels(!screen_.keyLabelsShown());
      break;
    case EditAction::Refuse:
      beep_();
      break;
    case EditAction::Silent:
    case EditAction::Type:
    case EditAction::Backspace:
    case EditAction::Ignore:
      break;
  }
  return std::nullopt;
}

void LineEditor::addToGroup(std::uint8_t c) {
  if (pending_.size() == KeyGroupSize) commitGroup();
  pending_.push_back(static_cast<char>(c));
}

void LineEditor::putInGroup() {
  const std::string group = std::move(pending_);
  pending_.clear();
  putIn(group);
}

// Puts characters in at the cursor, replacing or inserting by the mode; all
// of them or, when the line would pass its limit, none with a beep.
void LineEditor::putIn(const std::string& chars) {
  const std::size_t old = line_.size();
  const std::size_t grown = insert_ ? old + chars.size() : std::max(old, cursor_ + chars.size());
  if (grown > MaxReplyLength) {
    beep_();
    return;
  }
  if (insert_) {
    line_.insert(cursor_, chars);
  } else {
    line_.replace(cursor_, std::min(chars.size(), old - cursor_), chars);
  }
  const std::size_t first = cursor_;
  cursor_ += chars.size();
  redraw(first, old);
}

void LineEditor::typeTab() {
  putIn(std::string(TabWidth - cursor_ % TabWidth, ' '));
}

// At the start of the line it deletes the character under the cursor.
void LineEditor::backspace() {
  if (line_.empty()) return;
  if (cursor_ > 0) --cursor_;
  erase(cursor_, 1);
}

void LineEditor::erase(std::size_t from, std::size_t count) {
  const std::size_t old = line_.size();
  line_.erase(from, count);
  redraw(from, old);
}

void LineEditor::moveCursor(std::size_t index) {
  cursor_ = index;
  goTo(cursor_);
}

std::size_t LineEditor::previousWord() const {
  std::size_t i = cursor_;
  const auto at = [this](std::size_t k) { return static_cast<unsigned char>(line_[k]); };
  while (i > 0 && !isWordChar(at(i - 1))) --i;
  while (i > 0 && isWordChar(at(i - 1))) --i;
  return i;
}

std::size_t LineEditor::nextWord() const {
  std::size_t i = cursor_;
  const auto at = [this](std::size_t k) { return static_cast<unsigned char>(line_[k]); };
  while (i < line_.size() && isWordChar(at(i))) ++i;
  while (i < line_.size() && !isWordChar(at(i))) ++i;
  return i;
}

LineEditor::Position LineEditor::positionOf(std::size_t index) const {
  const int width = screen_.width();
  const long moved = screen_.scrolls() - originScrolls_;
  const int offset = origin_.column - 1 + static_cast<int>(index);
  return Position{origin_.line - static_cast<int>(moved) + offset / width, offset % width + 1};
}

// Puts the cursor on the cell of `index`. A cursor after a character in the
// last column shows at column 1 of the next line, so the scroll area moves up
// when that line lies below it. A cell that has scrolled off the top of the
// screen cannot be shown: the cursor is hidden until it stands on a cell
// that can, and meanwhile waits after the end of the line, so that Enter's
// line break comes below the reply.
void LineEditor::goTo(std::size_t index) {
  if (!echo_) return;
  cursorShown_ = positionOf(index).line >= 1;
  if (!cursorShown_) index = line_.size();
  Position p = positionOf(index);
  if (p.line < 1) {
    screen_.moveTo(1, 1);  // none of the line is left on the screen
    return;
  }
  while (p.line > screen_.scrollBottom()) {
    screen_.moveTo(screen_.scrollBottom(), 1);
    screen_.lineBreak();
    p = positionOf(index);
  }
  screen_.moveTo(p.line, p.column);
}

// Draws the cells from `first` on, each at its own place; those that have
// scrolled off the top are not drawn at all.
void LineEditor::redraw(std::size_t first, std::size_t oldLength) {
  if (!echo_) return;
  std::string cells = line_.substr(first);
  if (oldLength > line_.size()) cells.append(oldLength - line_.size(), ' ');
  std::size_t from = first;
  while (from < first + cells.size() && positionOf(from).line < 1) ++from;
  if (from < first + cells.size()) {
    goTo(from);
    screen_.writeText(std::string_view(cells).substr(from - first));
  }
  goTo(cursor_);
}

void LineEditor::showWaitingCursor() {
  if (!echo_) return;
  if (!cursorShown_) {
    screen_.present(CursorShape::Hidden);
    return;
  }
  screen_.present(insert_ ? CursorShape::Block : CursorShape::Underline);
}

}  // namespace pelmora
