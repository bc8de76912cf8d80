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
};

}  // namespace pelmora
