#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "console/key_actions.hpp"
#include "console/key_source.hpp"
#include "console/screen.hpp"

namespace pelmora {

inline constexpr std::size_t MaxReplyLength = 255;
inline constexpr std::size_t KeyGroupSize = 16;

// One byte, so that what each key's step gives back, an optional of it,
// comes back in a register: a long run of keys is not slowed by it.
enum class ReplyEnd : std::uint8_t { Enter, Break };

struct EditedReply {
  ReplyEnd end;
  std::string line;
};

// Edits one reply line from the cursor on. Every reply starts empty, in
// overwrite mode. When `echo` is off the line is edited blind (input that is
// not the console) and the screen is left alone, but for Ctrl-T.
class LineEditor {
 public:
  LineEditor(KeySource& keys, Screen& screen, bool echo, std::function<void()> beep);

  // Reads keys until Enter or the break. Raises a RunTimeFailure when the
  // input ends first.
  EditedReply edit();

 private:
  struct Position {
    int line;
    int column;
  };

  // Carries out the keys there now, taking from the source those it used;
  // says how the reply ended, if it did.
  std::optional<ReplyEnd> applyAvailable(std::span<const Key> keys);
  // Waits for the next key; raises a RunTimeFailure when the input ends.
  void awaitKey();
  // Carries out one key; says how the reply ended, if it did.
  std::optional<ReplyEnd> apply(KeyAction action);
  // The same for a key that neither types nor is Backspace, nor unknown.
  std::optional<ReplyEnd> applyEditingKey(EditAction action);
  void addToGroup(std::uint8_t c);
  // Called for every key that is no character, so kept inline and cheap.
  void commitGroup() {
    if (!pending_.empty()) putInGroup();
  }
  void putInGroup();
  void putIn(const std::string& chars);
  void typeTab();
  void backspace();
  void erase(std::size_t from, std::size_t count);
  void moveCursor(std::size_t index);
  std::size_t previousWord() const;
  std::size_t nextWord() const;

  Position positionOf(std::size_t index) const;
  void goTo(std::size_t index);
  void redraw(std::size_t first, std::size_t oldLength);
  void showWaitingCursor();

  KeySource& keys_;
  Screen& screen_;
  bool echo_;
  std::function<void()> beep_;
  // Keys read ahead, when echoed, have the cursor shown after each one
  // rather than when the editor waits.
  bool cursorAfterEach_;

  std::string line_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
  std::string pending_;

  // Where index 0 of the line was drawn, and how far the screen had scrolled
  // by then.
  Position origin_{1, 1};
  long originScrolls_ = 0;
  // Whether the cursor's cell is on the screen.
  bool cursorShown_ = true;
};

}  // namespace pelmora
