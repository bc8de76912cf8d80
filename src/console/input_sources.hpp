#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "console/key_source.hpp"
#include "platform/keyboard.hpp"
#include "platform/standard_streams.hpp"

namespace pelmora {

// Keys as the keyboard queues them, handed out one at a time: what is
// queued stays queued until the editor comes to it, since the break key
// empties the queue of what was typed before it, and the next prompt reads
// what this one leaves.
class KeyboardSource : public KeySource {
 public:
  explicit KeyboardSource(Keyboard& keyboard) : keyboard_(keyboard) {}
  std::span<const Key> available() override {
    if (!held_ && keyboard_.keyWaiting()) held_ = keyboard_.readKey();
    return held_ ? std::span<const Key>(&*held_, 1) : std::span<const Key>();
  }
  void take(std::size_t count) override {
    if (count > 0) held_.reset();
  }
  bool wait() override {
    if (!held_) held_ = keyboard_.readKey();
    return true;
  }

 private:
  Keyboard& keyboard_;
  std::optional<Key> held_;
};

// Standard input that is not the console: each byte is the key that types
// that character. The break key still counts, since it is queued on the
// keyboard whatever standard input is; the streams come back without a byte
// when a key is pressed, so that the break is read at once even while the
// input sends nothing.
//
// What the streams have read ahead makes one run: the keyboard is asked for
// the break before each run, not before each byte, since the run's bytes
// are all there already and carried out at once. The run's keys are handed
// out a part at a time, in room of the source's own: a block read needs no
// memory of its size. `beforeReading` is called each time what was read
// ahead is used up and more must be read, which may wait.
class RedirectedInputSource : public KeySource {
 public:
  RedirectedInputSource(StandardStreams& streams, Keyboard& keyboard,
                        std::function<void()> beforeReading = {})
      : streams_(streams), keyboard_(keyboard), beforeReading_(std::move(beforeReading)) {}
  std::span<const Key> available() override {
    if (taken_ == size_) startPart();
    return std::span<const Key>(keys_).subspan(taken_, size_ - taken_);
  }
  void take(std::size_t count) override;
  bool wait() override;
  bool readAhead() const override { return true; }

 private:
  // The next part: the break, when the keyboard has it before a run, or
  // else the keys of the next bytes that the streams read ahead.
  void startPart();

  StandardStreams& streams_;
  Keyboard& keyboard_;
  std::function<void()> beforeReading_;
  std::array<Key, 256> keys_;
  std::size_t size_ = 0;
  std::size_t taken_ = 0;
  bool isTheBreak_ = false;
  // Whether the streams hold more of the run than the last part took.
  bool runGoesOn_ = false;
};

}  // namespace pelmora
