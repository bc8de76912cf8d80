#pragma once

#include <optional>

#include "platform/key.hpp"

namespace pelmora {

// Where the reply editor takes its keys from: the keyboard, or standard
// input read byte by byte when it is not the console.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key; nothing once the input has ended.
  virtual std::optional<Key> next() = 0;
  // Whether another key is already there, so that typed-ahead characters
  // can be put into the line together.
  virtual bool waiting() = 0;
  // Whether the next key is surely there already, so that the editor need
  // not show the cursor waiting for it. Redirected input cannot tell a pipe
  // that is slow to come from one that is full, so there it never is.
  virtual bool nextIsThere() { return false; }
};

}  // namespace pelmora
