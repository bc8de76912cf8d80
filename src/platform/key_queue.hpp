#pragma once

#include <deque>
#include <optional>

#include "platform/key.hpp"

namespace pelmora {

// The keystrokes that a keyboard has taken in and the program has not read
// yet, in the order they were pressed. The keyboard keeps them itself, not
// the system, so that a key can end a pause and still be typed into the
// next reply.
class KeyQueue {
 public:
  // The break key empties the queue before it is queued, so that nothing
  // typed before it is read first.
  void push(const Key& key) {
    if (key == BreakKeystroke) keys_.clear();
    keys_.push_back(key);
  }

  // The first key, taken out; nothing when the queue is empty.
  std::optional<Key> take() {
    if (keys_.empty()) return std::nullopt;
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
  }

  bool empty() const { return keys_.empty(); }
  void clear() { keys_.clear(); }

 private:
  std::deque<Key> keys_;
};

}  // namespace pelmora
