#pragma once

#include <cstdint>

namespace pelmora {

// The map format's numbers are little-endian, whatever the machine's order.
inline std::uint16_t wordAt(const std::uint8_t* b) {
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

inline std::uint32_t lengthAt(const std::uint8_t* b) {
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

}  // namespace pelmora
