/*
 * Derives, from one count of cells per set of terrains, how many cells each terrain lacks.
 */
#include "mapformat/tile_census.hpp"

namespace pelmora {

TileCensus censusOf(const std::vector<TileCode>& cells) {
  const std::array<std::uint32_t, 16> byHolding = cellsByHolding(cells);
  TileCensus census;
  census.cells = static_cast<std::uint32_t>(cells.size());
  census.inNoTerrain = byHolding[0];
  for (std::size_t holding = 0; holding < byHolding.size(); ++holding) {
    for (TerrainType terrain : AllTerrains) {
      // Set 7 (binary 0111) lacks bit 3 alone, so its cells count against Swampland only.
      if (!((holding >> indexOf(terrain)) & 1u))
        census.lacking[indexOf(terrain)] += byHolding[holding];
    }
  }
  return census;
}

}  // namespace pelmora
