#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "mapformat/map_details.hpp"
#include "mapformat/map_reader.hpp"
#include "mapformat/tile_set.hpp"

namespace pelmora {

// The most cells a map's tiles are read for: 1024 x 1024, eight times the
// side of the game's largest maps and the most that any editor makes. A
// larger DIM is no map anybody plays, and its cells are left unread.
inline constexpr std::uint32_t MaxCellsRead = 1024 * 1024;

// Why a map's cells could not be read.
enum class TileTrouble {
  None,
  NoSize,    // no DIM section, or one whose length is not 4
  NoCells,   // no MTXM section
  PastEnd,   // the MTXM section's length runs past the end of the file
  Disagree,  // the MTXM section does not hold one word per cell of DIM
  TooLarge,  // more cells than MaxCellsRead
};

struct MapTiles {
  MapSize size;
  std::int64_t offset;          // where MTXM's data stands in the file
  std::vector<TileCode> cells;  // width x height, row by row
};

struct TileReading {
  std::optional<MapTiles> tiles;  // nothing where `trouble` says why
  TileTrouble trouble = TileTrouble::None;
};

// Walks the section headers from the start of the file, by the lengths the
// map gives, to its first DIM and first MTXM sections (a later section of the
// same name is no second opinion), and reads the cells. The MTXM data is read
// only where its length is the one DIM gives and the file holds it whole, so
// that a damaged or hostile file costs a few reads and no more memory than
// its cells. Only the reads of `map` can fail.
TileReading readMapTiles(MapReader& map);

}  // namespace pelmora
