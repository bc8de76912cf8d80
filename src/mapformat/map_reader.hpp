#pragma once

#include <cstddef>
#include <cstdint>

namespace pelmora {

// An open file read at any place, as a walk through a map's sections needs
// it; the caller implements it on whatever it has opened the map with.
class MapReader {
 public:
  virtual ~MapReader() = default;
  // Reads `count` bytes at `offset` (never negative) into `into`, as many
  // of them as the file holds there, and returns how many: fewer only where
  // the file ends, none past its end. A read that fails is the
  // implementation's to raise, as its other reads are.
  virtual std::size_t readAt(std::int64_t offset, std::uint8_t* into, std::size_t count) = 0;
};

}  // namespace pelmora
