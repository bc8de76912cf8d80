#include "console/input_sources.hpp"

namespace pelmora {

void RedirectedInputSource::giveBackRun() {
  streams_.takeBufferedInput(taken_);
  run_ = {};
  taken_ = 0;
}

std::optional<Key> RedirectedInputSource::nextAfterRun() {
  giveBackRun();
  for (;;) {
    while (keyboard_.keyWaiting()) {
      const Key key = keyboard_.readKey();
      if (key == BreakKeystroke || key == Key::Char(3)) return key;
    }
    run_ = streams_.bufferedInput();
    if (!run_.empty()) return Key::Char(static_cast<std::uint8_t>(run_[taken_++]));
    if (beforeReading_) beforeReading_();
    // A read may bring nothing, when a key was pressed or a signal came
    // first: then the keyboard is asked again.
    streams_.readInput();
    if (streams_.inputEnded()) return std::nullopt;
  }
}

}  // namespace pelmora
