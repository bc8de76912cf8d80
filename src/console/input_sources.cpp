#include "console/input_sources.hpp"

namespace pelmora {

std::optional<Key> RedirectedInputSource::next() {
  for (;;) {
    while (keyboard_.keyWaiting()) {
      const Key key = keyboard_.readKey();
      if (key == BreakKeystroke || key == Key::Char(3)) return key;
    }
    if (const std::optional<std::uint8_t> byte = streams_.readInputByte()) {
      return Key::Char(*byte);
    }
    if (streams_.inputEnded()) return std::nullopt;
  }
}

}  // namespace pelmora
