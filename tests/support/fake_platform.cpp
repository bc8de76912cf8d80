/*
 * Keeps a screen in memory and plays a scripted keyboard against a fake clock, so that console
 * code runs without a terminal or real waiting. Display calls change cells that the test reads
 * back as text or attributes. Reading or waiting for a key moves the clock forward to the moment
 * of the press, and a program that wants a key the script lacks gets an exception instead of
 * hanging.
 */
#include "support/fake_platform.hpp"

#include <algorithm>

namespace pelmora::testing {

FakeDisplay::FakeDisplay(int width, int height)
    : width_(width), height_(height), cells_(static_cast<std::size_t>(width * height)) {}

FakeDisplay::Cell& FakeDisplay::at(int line, int column) {
  if (line < 1 || line > height_ || column < 1 || column > width_) {
    throw std::out_of_range("display cell " + std::to_string(line) + "," + std::to_string(column));
  }
  return cells_[static_cast<std::size_t>((line - 1) * width_ + column - 1)];
}

void FakeDisplay::write(int line, int column, std::string_view chars, std::uint8_t attribute) {
  for (std::size_t i = 0; i < chars.size(); ++i) {
    // Text that runs past the right edge throws here, after the cells before it have been written.
    at(line, column + static_cast<int>(i)) = Cell{chars[i], attribute};
  }
}

void FakeDisplay::clearLines(int first, int last, std::uint8_t attribute) {
  for (int l = first; l <= last; ++l) {
    for (int c = 1; c <= width_; ++c) at(l, c) = Cell{' ', attribute};
  }
}

void FakeDisplay::scrollUp(int first, int last, std::uint8_t attribute) {
  // Goes from the top down, so each line is copied before it is overwritten.
  for (int l = first; l < last; ++l) {
    for (int c = 1; c <= width_; ++c) at(l, c) = at(l + 1, c);
  }
  for (int c = 1; c <= width_; ++c) at(last, c) = Cell{' ', attribute};
}

void FakeDisplay::placeCursor(int line, int column) {
  // One column past the edge is allowed, where the cursor stands after a full line: 81 on a screen
  // 80 wide.
  if (line < 1 || line > height_ || column < 1 || column > width_ + 1) {
    throw std::out_of_range("cursor outside the screen");
  }
  cursorLine_ = line;
  cursorColumn_ = column;
}

std::string FakeDisplay::line(int n) const {
  std::string s;
  for (int c = 1; c <= width_; ++c) {
    s += cells_[static_cast<std::size_t>((n - 1) * width_ + c - 1)].ch;
  }
  // On a blank line the search gives npos, and npos + 1 wraps to 0, so the whole string is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string FakeDisplay::text() const {
  std::vector<std::string> lines;
  for (int n = 1; n <= height_; ++n) lines.push_back(line(n));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string s;
  for (std::size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
  return s;
}

std::uint8_t FakeDisplay::attributeAt(int line, int column) const {
  return cells_[static_cast<std::size_t>((line - 1) * width_ + column - 1)].attribute;
}

void FakeDisplay::fill(char c) {
  for (Cell& cell : cells_) cell = Cell{c, 0x1F};
}

void FakeKeyboard::type(std::string_view text, Nanos at) {
  // The cast keeps bytes above 127 from turning negative.
  for (char c : text) press(Key::charKey(static_cast<std::uint8_t>(c)), at);
}

Key FakeKeyboard::readKey() {
  while (!script_.empty() && script_.front().key.code == KeyCode::Modifier) script_.pop_front();
  if (script_.empty()) throw std::logic_error("the program read a key that the test never pressed");
  const Timed next = script_.front();
  script_.pop_front();
  // A later key pulls the clock forward, while a key typed ahead leaves it: at time 5, a key of 8
  // sets 8 and a key of 3 keeps 5.
  clock_.set(std::max(clock_.now(), next.at));
  return next.key;
}

bool FakeKeyboard::keyWaiting() {
  return !script_.empty() && script_.front().at <= clock_.now() &&
         script_.front().key.code != KeyCode::Modifier;
}

void FakeKeyboard::flush() {
  while (!script_.empty() && script_.front().at <= clock_.now()) script_.pop_front();
}

bool FakeKeyboard::waitForPress(std::optional<Nanos> deadline) {
  // Runs before the start is noted, so a hook that moves the clock does not lengthen the measured
  // wait.
  if (onWaitForPress) onWaitForPress();
  lastWaitBegan = clock_.now();
  const bool pressed = waitFor(deadline);
  lastWaitEnded = clock_.now();
  return pressed;
}

bool FakeKeyboard::waitFor(std::optional<Nanos> deadline) {
  // Keys at or before the present time do not end a wait, only the first one after it.
  auto later = std::find_if(script_.begin(), script_.end(),
                            [this](const Timed& t) { return t.at > clock_.now(); });
  // The deadline itself is too late: from time 0 with a key at 50, a deadline of 51 returns true
  // and one of 50 returns false, both with the clock at 50.
  if (later != script_.end() && (!deadline || later->at < *deadline)) {
    clock_.set(later->at);
    // A modifier alone ends the wait and leaves nothing to read.
    if (later->key.code == KeyCode::Modifier) script_.erase(later);
    return true;
  }
  if (!deadline) throw std::logic_error("the program waits for a key that never comes");
  // A deadline already past must not turn the clock back.
  clock_.set(std::max(clock_.now(), *deadline));
  return false;
}

}  // namespace pelmora::testing
