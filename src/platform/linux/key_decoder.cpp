#include "platform/linux/key_decoder.hpp"

#include <algorithm>

#include "platform/linux/input_unit.hpp"

namespace pelmora {

namespace {

// Decoded bytes are dropped from the buffer once there are this many, so
// that a long paste does not move the rest for every key.
constexpr std::size_t CompactionThreshold = 4096;

bool isCursorReport(const DecodedInput& e) {
  return e.reply && e.reply->kind == TerminalReply::Kind::CursorPosition;
}

}  // namespace

// Backspace keys send DEL or, on some terminals, ^H. Any other erase
// character (disabled, or set to a letter) is no key's: taking it for
// Backspace would take that character away, so DEL stays Backspace then.
KeyDecoder::KeyDecoder(std::uint8_t eraseCharacter)
    : eraseCharacter_(eraseCharacter == 8 ? 8 : 127) {}

void KeyDecoder::feed(std::string_view bytes, Nanos now) {
  if (bytes.empty()) return;
  if (head_ >= CompactionThreshold) {
    bytes_.erase(0, head_);
    for (std::size_t& p : pauses_) p -= head_;
    head_ = 0;
  }
  if (head_ < bytes_.size() && now - lastArrival_ >= SequenceTimeout) {
    pauses_.push_back(bytes_.size());
  }
  bytes_.append(bytes);
  lastArrival_ = now;
}

std::optional<DecodedInput> KeyDecoder::next(Nanos now) {
  while (events_.empty() && head_ < bytes_.size()) {
    const bool settled = !pauses_.empty() || now - lastArrival_ >= SequenceTimeout;
    const DecodeContext context{eraseCharacter_, cursorReportExpected_, deviceStringExpected_};
    auto unit = decodeUnit(undecoded(), settled, context);
    if (!unit) break;
    consume(unit->length);
    take(std::move(unit->events));
  }
  if (events_.empty()) return std::nullopt;
  DecodedInput e = events_.front();
  events_.pop_front();
  return e;
}

std::optional<Nanos> KeyDecoder::deadline() const {
  if (!events_.empty()) return lastArrival_;
  if (head_ >= bytes_.size()) return std::nullopt;
  // Bytes before a pause, and a whole unit, are ready now; only an
  // unfinished unit waits for the timeout.
  const DecodeContext context{eraseCharacter_, cursorReportExpected_, deviceStringExpected_};
  if (!pauses_.empty() || decodeUnit(undecoded(), false, context)) return lastArrival_;
  return lastArrival_ + SequenceTimeout;
}

void KeyDecoder::expectCursorReport(bool expected) {
  cursorReportExpected_ = expected;
}

void KeyDecoder::clear() {
  bytes_.clear();
  head_ = 0;
  pauses_.clear();
  events_.clear();
}

// The bytes up to the first pause, or all of them.
std::string_view KeyDecoder::undecoded() const {
  const std::size_t end = pauses_.empty() ? bytes_.size() : pauses_.front();
  return std::string_view(bytes_).substr(head_, end - head_);
}

void KeyDecoder::consume(std::size_t length) {
  head_ += length;
  while (!pauses_.empty() && pauses_.front() <= head_) pauses_.erase(pauses_.begin());
  if (head_ == bytes_.size()) {
    bytes_.clear();
    head_ = 0;
  }
}

void KeyDecoder::take(InputEvents events) {
  if (std::any_of(events.begin(), events.end(), isCursorReport)) cursorReportExpected_ = false;
  for (DecodedInput& e : events) events_.push_back(std::move(e));
}

}  // namespace pelmora
