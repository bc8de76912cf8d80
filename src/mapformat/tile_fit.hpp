#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "mapformat/map_tiles.hpp"

namespace pelmora {

// One cell given a new code: its number, row by row, and the code.
struct CellFit {
  std::uint32_t cell;
  TileCode code;
};

// What fitting a map's cells to a terrain does.
struct TileFit {
  // Each cell whose code the terrain lacks, with the code of the same solid
  // class that takes its place (replacementIn), in the order of the cells:
  // the same cells always give the same fits.
  std::vector<CellFit> fits;
  // Cells whose code no terrain has: there is no class to keep, and they
  // stay as they are.
  std::uint32_t unfitted = 0;
};

TileFit fitFor(const std::vector<TileCode>& cells, TerrainType target);

// Writes each fitted cell's code into `map`, the whole file's bytes, in the
// MTXM section that `tiles` was read from; no other byte is touched.
void applyFit(std::span<std::uint8_t> map, const MapTiles& tiles, const TileFit& fit);

}  // namespace pelmora
