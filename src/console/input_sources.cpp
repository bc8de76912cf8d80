#include "console/input_sources.hpp"

namespace pelmora {

// The run is made in place, over the keys of the run before: only what the
// streams read ahead is looked at.
void RedirectedInputSource::startRun() {
  taken_ = 0;
  runIsTheBreak_ = false;
  // Keys typed at the keyboard are not the input; only the break is heard.
  while (keyboard_.keyWaiting()) {
    const Key key = keyboard_.readKey();
    if (key == BreakKeystroke || key == Key::Char(3)) {
      run_.assign(1, key);
      runIsTheBreak_ = true;
      return;
    }
  }
  const std::string_view bytes = streams_.bufferedInput();
  run_.resize(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    run_[i] = Key::Char(static_cast<std::uint8_t>(bytes[i]));
  }
}

void RedirectedInputSource::take(std::size_t count) {
  if (count > run_.size() - taken_) count = run_.size() - taken_;
  taken_ += count;
  if (!runIsTheBreak_) streams_.takeBufferedInput(count);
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
