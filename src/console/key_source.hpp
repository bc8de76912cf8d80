#pragma once

#include <cstddef>
#include <span>

#include "platform/key.hpp"

namespace pelmora {

// Where the reply editor takes its keys from: the keyboard, or standard
// input when it is not the console. The keys are handed out as a run of
// all that are there now, so that a long run of typed-ahead input is
// carried out without a call for each key.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The keys there now, in the order they came, without waiting for any;
  // they stay in the source until taken. None when the next key is still to
  // come.
  virtual std::span<const Key> available() = 0;
  // Takes the first `count` of the keys available.
  virtual void take(std::size_t count) = 0;
  // Waits, when no key is available, until one is; false once the input
  // has ended.
  virtual bool wait() = 0;
  // Whether the keys are read ahead of the editor rather than typed at it.
  // Bytes are there as fast as they can be read, so a key still to come
  // counts as typed together with the ones before it, and a group fills up
  // before it goes into the line. Yet none is surely there: a pipe that is
  // slow to come cannot be told from one that is full, so the cursor shows
  // waiting before each key.
  virtual bool readAhead() const { return false; }
};

}  // namespace pelmora
