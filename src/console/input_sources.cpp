#include "console/input_sources.hpp"

namespace pelmora {

std::optional<Key> RedirectedInputSource::next() {
  while (keyboard_.keyWaiting()) {
    const Key key = keyboard_.readKey();
    if (key == BreakKeystroke || key == Key::Char(3)) return key;
  }
  const std::optional<std::uint8_t> byte = streams_.readInputByte();
  if (!byte) return std::nullopt;
  return Key::Char(*byte);
}

}  // namespace pelmora
