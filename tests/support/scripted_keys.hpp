#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key_source.hpp"

namespace pelmora::testing {

// Keys one after another, each arriving once the one before was handled,
// unless it is marked as typed ahead: then it was already waiting while the
// one before it was handled. `onWait` is called each time the editor waits
// for a key.
class ScriptedKeys : public KeySource {
 public:
  struct Entry {
    Key key;
    bool ahead;
  };

  ScriptedKeys() = default;
  explicit ScriptedKeys(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  void add(Key key, bool ahead = false) { entries_.push_back({key, ahead}); }
  // With `together`, the text arrives at once: every character after the
  // first is typed ahead.
  void add(std::string_view text, bool together = false) {
    bool first = true;
    for (char c : text) {
      add(Key::charKey(static_cast<std::uint8_t>(c)), together && !first);
      first = false;
    }
  }

  // A key is there once it was waited for, or when it was typed ahead of
  // the one before it.
  std::span<const Key> available() override {
    if (at_ == entries_.size() || !(waited_ || (at_ > 0 && entries_[at_].ahead))) return {};
    return std::span<const Key>(&entries_[at_].key, 1);
  }
  void take(std::size_t count) override {
    at_ += count;
    if (count > 0) waited_ = false;
  }
  bool wait() override {
    if (onWait) onWait();
    waited_ = at_ < entries_.size();
    return waited_;
  }

  std::function<void()> onWait;

 private:
  std::vector<Entry> entries_;
  std::size_t at_ = 0;
  bool waited_ = false;
};

}  // namespace pelmora::testing
