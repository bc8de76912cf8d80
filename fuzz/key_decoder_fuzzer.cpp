// The terminal key decoder fed any bytes, in any chunks, at any (monotonic)
// times, and drained at any times.
//
// Two ways of driving it, chosen by the input:
// - free: feeds, drains, cursor-report waits and clears in any order, with
//   pauses of any length between them;
// - chunked: the same bytes fed once whole and once in pieces that arrive
//   together (no pause between them), drained in between; a terminal's
//   writes split anywhere on the way, so both must decode alike.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.hpp"
#include "platform/linux/key_decoder.hpp"

namespace {

using namespace pelmora;

constexpr Nanos Timeout = KeyDecoder::SequenceTimeout;

void checkEvent(const DecodedInput& e) {
  FUZZ_CHECK(e.key.has_value() != e.reply.has_value());
  if (e.key) {
    FUZZ_CHECK(e.key->code <= KeyCode::Unknown);
    FUZZ_CHECK((e.key->modifiers & ~(Mod::Shift | Mod::Alt | Mod::Ctrl)) == 0);
    // A glyph that arrived as text carries its code as a character does.
    FUZZ_CHECK(e.key->code == KeyCode::Character || e.key->code == KeyCode::Glyph ||
               e.key->character == 0);
  } else {
    FUZZ_CHECK(e.reply->kind <= TerminalReply::Kind::Other);
    FUZZ_CHECK(e.reply->row >= 0 && e.reply->column >= 0 && e.reply->flags >= 0);
  }
}

// A decoder with what the test knows of it: the time, the bytes and events.
class Driven {
 public:
  explicit Driven(std::uint8_t erase) : decoder_(erase) {}

  void feed(const std::string& bytes) {
    decoder_.feed(bytes, now_);
    if (bytes.empty()) return;
    lastFeed_ = now_;
    bytes_ += bytes.size();
    checkDeadline();
  }

  // Takes up to `count` events at the present time.
  void drain(int count) {
    for (int i = 0; i < count; ++i) {
      if (!take()) break;
    }
    checkDeadline();
  }

  // Takes every event there is, waiting for each deadline in turn. Every
  // wait ends in an event or in decoded bytes, so this ends within a number
  // of steps that the bytes bound.
  void settle() {
    std::size_t steps = 0;
    while (const std::optional<Nanos> d = decoder_.deadline()) {
      FUZZ_CHECK(++steps <= 2 * bytes_ + 1);
      now_ = std::max(now_, *d);
      take();
    }
    FUZZ_CHECK(!decoder_.next(now_ + 10 * Timeout));
  }

  void wait(Nanos delay) { now_ += delay; }
  void expectCursorReport(bool on) {
    decoder_.expectCursorReport(on);
    checkDeadline();
  }
  void expectDeviceString(bool on) {
    decoder_.expectDeviceString(on);
    checkDeadline();
  }
  void clear() {
    decoder_.clear();
    FUZZ_CHECK(!decoder_.deadline());
  }

  const std::vector<DecodedInput>& events() const { return events_; }

 private:
  bool take() {
    const std::optional<DecodedInput> e = decoder_.next(now_);
    if (!e) return false;
    checkEvent(*e);
    events_.push_back(*e);
    // No input decodes to more events than it has bytes.
    FUZZ_CHECK(events_.size() <= bytes_);
    return true;
  }

  // The deadline is the last arrival, or the end of the timeout after it;
  // with none, nothing is waiting at any time.
  void checkDeadline() {
    const std::optional<Nanos> d = decoder_.deadline();
    if (!d) {
      FUZZ_CHECK(!decoder_.next(now_ + 10 * Timeout));
      return;
    }
    FUZZ_CHECK(*d == lastFeed_ || *d == lastFeed_ + Timeout);
  }

  KeyDecoder decoder_;
  Nanos now_ = 1'000'000'000;
  Nanos lastFeed_ = 0;
  std::size_t bytes_ = 0;
  std::vector<DecodedInput> events_;
};

// A pause between two steps: none, a short one, one on either side of the
// timeout, or a long one.
Nanos delayFrom(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0:
      return 0;
    case 1:
      return input.ConsumeIntegralInRange<Nanos>(1, Timeout / 10);
    case 2:
      return Timeout - 1;
    case 3:
      return Timeout;
    case 4:
      return Timeout + 1;
    default:
      return input.ConsumeIntegralInRange<Nanos>(Timeout, 1000 * Timeout);
  }
}

void runFree(FuzzedDataProvider& input, std::uint8_t erase) {
  Driven d(erase);
  while (input.remaining_bytes() > 0) {
    switch (input.ConsumeIntegralInRange(0, 9)) {
      case 0:
      case 1:
      case 2:
      case 3: {
        d.wait(delayFrom(input));
        d.feed(input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(1, 16)));
        break;
      }
      case 4: {
        // A long paste: one piece many times over, taken in part as it
        // comes, past the point where the decoder drops what it has decoded.
        const std::string piece =
            input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(1, 8));
        std::string block;
        for (int i = 0; i < 32; ++i) block += piece;
        const int feeds = input.ConsumeIntegralInRange(1, 100);
        const bool together = input.ConsumeBool();
        const int drained = input.ConsumeIntegralInRange(0, 128);
        for (int i = 0; i < feeds; ++i) {
          if (!together) d.wait(Timeout);
          d.feed(block);
          d.drain(drained);
        }
        break;
      }
      case 5:
      case 6:
      case 7:
        d.wait(delayFrom(input));
        d.drain(input.ConsumeIntegralInRange(1, 8));
        break;
      case 8:
        d.expectCursorReport(input.ConsumeBool());
        d.expectDeviceString(input.ConsumeBool());
        break;
      default:
        d.clear();
        break;
    }
  }
  d.settle();
}

void runChunked(FuzzedDataProvider& input, std::uint8_t erase) {
  const bool expectReport = input.ConsumeBool();
  const bool expectString = input.ConsumeBool();
  std::vector<std::string> pieces;
  std::vector<int> drains;
  std::string whole;
  while (input.remaining_bytes() > 0) {
    drains.push_back(input.ConsumeIntegralInRange(0, 4));
    pieces.push_back(input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(1, 12)));
    whole += pieces.back();
  }
  if (whole.empty()) return;

  Driven once(erase);
  once.expectCursorReport(expectReport);
  once.expectDeviceString(expectString);
  once.feed(whole);
  once.settle();

  Driven split(erase);
  split.expectCursorReport(expectReport);
  split.expectDeviceString(expectString);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Within the timeout of each other: the pieces of one write.
    split.wait(i % 2 == 0 ? 0 : Timeout / 10);
    split.feed(pieces[i]);
    split.drain(drains[i]);
  }
  split.settle();
  FUZZ_CHECK(split.events() == once.events());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool chunked = input.ConsumeBool();
  const std::uint8_t erase = input.ConsumeBool() ? 8 : input.ConsumeIntegral<std::uint8_t>();
  if (chunked) {
    runChunked(input, erase);
  } else {
    runFree(input, erase);
  }
  return 0;
}
