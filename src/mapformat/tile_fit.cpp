/*
 * Lists by index the cells whose code must change for a terrain, then, as a separate step, writes
 * the new codes into the map's bytes.
 */
#include "mapformat/tile_fit.hpp"

namespace pelmora {

TileFit fitFor(const std::vector<TileCode>& cells, TerrainType target) {
  TileFit fit;
  for (std::size_t cell = 0; cell < cells.size(); ++cell) {
    const TileCode code = cells[cell];
    if (terrainHas(target, code)) continue;
    // Light water 0x0015 becomes 0x0010 in Forest, which lacks variant 5.
    if (const std::optional<TileCode> replacement = replacementIn(target, code)) {
      fit.fits.push_back(CellFit{static_cast<std::uint32_t>(cell), *replacement});
    } else {
      ++fit.unfitted;
    }
  }
  return fit;
}

void applyFit(std::span<std::uint8_t> map, const MapTiles& tiles, const TileFit& fit) {
  for (const CellFit& cellFit : fit.fits) {
    // With the data at offset 200, cell 3 goes to bytes 206 and 207, low byte first.
    const std::size_t at = static_cast<std::size_t>(tiles.offset) + std::size_t{cellFit.cell} * 2;
    map[at] = static_cast<std::uint8_t>(cellFit.code & 0xFF);
    map[at + 1] = static_cast<std::uint8_t>(cellFit.code >> 8);
  }
}

}  // namespace pelmora
