#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "console/key_source.hpp"
#include "platform/keyboard.hpp"
#include "platform/standard_streams.hpp"

namespace pelmora {

// Keys as the keyboard queues them.
class KeyboardSource : public KeySource {
 public:
  explicit KeyboardSource(Keyboard& keyboard) : keyboard_(keyboard) {}
  std::optional<Key> next() override { return keyboard_.readKey(); }
  bool waiting() override { return keyboard_.keyWaiting(); }
  bool nextIsThere() override { return keyboard_.keyWaiting(); }

 private:
  Keyboard& keyboard_;
};

// Standard input that is not the console: each byte is the key that types
// that character. The break key still counts, since it is queued on the
// keyboard whatever standard input is; the streams come back without a byte
// when a key is pressed, so that the break is read at once even while the
// input sends nothing.
//
// Bytes read ahead are taken a run at a time: the keyboard is asked for the
// break before each run, not before each byte, since the run's bytes are all
// there already and carried out at once. `beforeReading` is called each time
// what was read ahead is used up and more must be read, which may wait.
class RedirectedInputSource : public KeySource {
 public:
  RedirectedInputSource(StandardStreams& streams, Keyboard& keyboard,
                        std::function<void()> beforeReading = {})
      : streams_(streams), keyboard_(keyboard), beforeReading_(std::move(beforeReading)) {}
  ~RedirectedInputSource() override { giveBackRun(); }
  RedirectedInputSource(const RedirectedInputSource&) = delete;
  RedirectedInputSource& operator=(const RedirectedInputSource&) = delete;
  std::optional<Key> next() override {
    if (taken_ < run_.size()) return Key::Char(static_cast<std::uint8_t>(run_[taken_++]));
    return nextAfterRun();
  }
  // Bytes are there as fast as they can be read, so a group fills up
  // before it goes into the line.
  bool waiting() override { return true; }
  std::string_view typedAhead() const override { return run_.substr(taken_); }
  void takeTypedAhead(std::size_t count) override {
    taken_ += count < run_.size() - taken_ ? count : run_.size() - taken_;
  }

 private:
  // Takes from the stream what this run has used, and ends the run.
  void giveBackRun();
  std::optional<Key> nextAfterRun();

  StandardStreams& streams_;
  Keyboard& keyboard_;
  std::function<void()> beforeReading_;
  std::string_view run_;
  std::size_t taken_ = 0;
};

}  // namespace pelmora
