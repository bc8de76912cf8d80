#include "console/input_sources.hpp"

#include <algorithm>

namespace pelmora {

void RedirectedInputSource::startPart() {
  taken_ = 0;
  size_ = 0;
  isTheBreak_ = false;
  // Keys typed at the keyboard are not the input; only the break is heard.
  while (!runGoesOn_ && keyboard_.keyWaiting()) {
    const Key key = keyboard_.readKey();
    if (key == BreakKeystroke || key == Key::charKey(3)) {
      keys_[0] = key;
      size_ = 1;
      isTheBreak_ = true;
      return;
    }
  }
  const std::string_view bytes = streams_.bufferedInput();
  size_ = std::min(bytes.size(), keys_.size());
  for (std::size_t i = 0; i < size_; ++i)
    keys_[i] = Key::charKey(static_cast<std::uint8_t>(bytes[i]));
  runGoesOn_ = bytes.size() > size_;
}

void RedirectedInputSource::take(std::size_t count) {
  count = std::min(count, size_ - taken_);
  taken_ += count;
  if (!isTheBreak_) streams_.takeBufferedInput(count);
}

// A read may come back with nothing when a key was pressed or a signal came
// first: then the keyboard is asked again.
bool RedirectedInputSource::wait() {
  for (;;) {
    if (beforeReading_) beforeReading_();
    streams_.readInput();
    if (streams_.inputEnded()) return false;
    if (!available().empty()) return true;
  }
}

}  // namespace pelmora
