#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "mapformat/terrain_words.hpp"
#include "mapformat/tile_set.hpp"

namespace pelmora {

// What a map's cells ask of each terrain's tile set.
struct TileCensus {
  std::uint32_t cells = 0;
  // Cells whose code no terrain has: damaged in every terrain.
  std::uint32_t inNoTerrain = 0;
  // For each terrain, the cells whose code its set lacks, those that no
  // terrain has included.
  std::array<std::uint32_t, 4> lacking{};

  std::uint32_t lackingIn(TerrainType terrain) const { return lacking[indexOf(terrain)]; }
  // Whether the terrain's set holds every code that the map uses.
  bool fits(TerrainType terrain) const { return lackingIn(terrain) == 0; }
};

TileCensus censusOf(const std::vector<TileCode>& cells);

}  // namespace pelmora
