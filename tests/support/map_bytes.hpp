#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace pelmora::testing {

// The smallest thing that is a map: the TYPE section of a map, and the ERA
// section's header at 98 before its word at 106 (Forest here); every other
// byte 0x55, `size` bytes in all.
inline std::string mapBytes(std::size_t size = 300) {
  std::string bytes(std::max<std::size_t>(size, 118), '\x55');
  bytes.replace(0, 16, std::string("TYPE\x10\0\0\0WAR2 MAP", 16));
  bytes.replace(98, 10, std::string("ERA \x02\0\0\0\0\0", 10));
  bytes.resize(size);
  return bytes;
}

}  // namespace pelmora::testing
