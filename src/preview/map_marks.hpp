#pragma once

#include <cstdint>
#include <vector>

#include "mapformat/map_details.hpp"
#include "mapformat/map_reader.hpp"

namespace pelmora {

// What a picture of a map marks besides its cells: the places that matter
// when a map is chosen.
enum class Mark : std::uint8_t { GoldMine, OilPatch, StartLocation };

struct MarkPlace {
  std::uint16_t x;
  std::uint16_t y;
  Mark mark;
  bool operator==(const MarkPlace&) const = default;
};

// A UNIT section holds one 8-byte record a unit: x and y (16 bits each, in
// cells), the unit's type, its owner and 2 bytes of its own.
inline constexpr std::size_t UnitRecordLength = 8;

// The most unit records read: far more than the game places on its largest
// map. A longer section is read this far and no further, so that a
// damaged or hostile file costs a bounded number of reads.
inline constexpr std::size_t MaxUnitsRead = 65536;

// The marks of the first UNIT section, found by walking the section headers
// from the start of the file by the lengths the map gives, read a block at
// a time only where the file holds the section whole: gold mines (type
// 0x5c), oil patches (0x5d) and start locations (0x5e, 0x5f), those that
// stand within `size`. Any other unit, a place outside the map and a last
// record cut short are left out. Only the reads of `map` can fail.
std::vector<MarkPlace> readMapMarks(MapReader& map, MapSize size);

}  // namespace pelmora
