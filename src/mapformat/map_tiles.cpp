/*
 * Turns a map's DIM and MTXM sections into a size and a vector of tile codes, or into the reason
 * why it cannot. One walk notes where both sections stand; the size is read next, since the cells'
 * expected length comes from it. Length and cell limit are checked before the vector is made, so
 * neither a wrong length nor an oversized map costs its memory.
 */
#include "mapformat/map_tiles.hpp"

#include <array>
#include <bit>

#include "mapformat/little_endian.hpp"
#include "mapformat/map_sections.hpp"

namespace pelmora {

namespace {

constexpr std::uint32_t DimLength = 4;
constexpr std::size_t CodeLength = 2;

struct Found {
  std::optional<Section> dimensions;
  std::optional<Section> cells;
};

Found walkToTiles(SectionWalk& walk) {
  Found found;
  // The two sections may come in either order; the walk stops once both are found or no section is
  // left.
  while (!found.dimensions || !found.cells) {
    const std::optional<Section> section = walk.next();
    if (!section) break;
    if (section->named("DIM ") && !found.dimensions) found.dimensions = section;
    if (section->named("MTXM") && !found.cells) found.cells = section;
  }
  return found;
}

std::optional<MapSize> sizeOf(SectionWalk& walk, const std::optional<Section>& dimensions) {
  std::array<std::uint8_t, DimLength> data;
  // A failed read gives no size either. The bytes 80 00 60 00 give 128 x 96.
  if (!dimensions || dimensions->header.length != DimLength ||
      !walk.read(dimensions->data, data.data(), data.size())) {
    return std::nullopt;
  }
  return MapSize{wordAt(&data[0]), wordAt(&data[2])};
}

TileReading trouble(TileTrouble why) {
  return TileReading{std::nullopt, why};
}

}  // namespace

TileReading readMapTiles(MapReader& map) {
  SectionWalk walk(map);
  const Found found = walkToTiles(walk);
  const std::optional<MapSize> size = sizeOf(walk, found.dimensions);
  if (!size) return trouble(TileTrouble::NoSize);
  if (!found.cells) return trouble(TileTrouble::NoCells);
  const Section& cells = *found.cells;
  // Widened before multiplying: 65535 x 65535 cells of 2 bytes make 8589672450, more than 32 bits
  // hold.
  const std::uint64_t count = std::uint64_t{size->width} * size->height;
  // A length past the end counts first; a map's own cells are read at once,
  // and one short read tells it.
  if (cells.header.length != count * CodeLength) {
    return trouble(walk.holds(cells) ? TileTrouble::Disagree : TileTrouble::PastEnd);
  }
  if (count > MaxCellsRead) {
    return trouble(walk.holds(cells) ? TileTrouble::TooLarge : TileTrouble::PastEnd);
  }

  // Read straight into the cells, and put in the machine's order where it
  // is not the map format's.
  MapTiles tiles{*size, cells.data, std::vector<TileCode>(count)};
  auto* into = reinterpret_cast<std::uint8_t*>(tiles.cells.data());
  if (!walk.read(cells.data, into, cells.header.length)) return trouble(TileTrouble::PastEnd);
  if constexpr (std::endian::native != std::endian::little) {
    for (TileCode& code : tiles.cells) code = wordAt(reinterpret_cast<std::uint8_t*>(&code));
  }
  return TileReading{std::move(tiles), TileTrouble::None};
}

}  // namespace pelmora
