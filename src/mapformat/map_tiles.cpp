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
  if (!walk.holds(cells)) return trouble(TileTrouble::PastEnd);
  const std::uint64_t count = std::uint64_t{size->width} * size->height;
  if (cells.header.length != count * CodeLength) return trouble(TileTrouble::Disagree);
  if (count > MaxCellsRead) return trouble(TileTrouble::TooLarge);

  // The words are read straight into the cells, and put in the machine's
  // order where it is not the map's own: a large pack is read at the speed
  // of the disk, with no second copy of each map's cells.
  MapTiles tiles{*size, cells.data, std::vector<TileCode>(count)};
  auto* bytes = reinterpret_cast<std::uint8_t*>(tiles.cells.data());
  if (!walk.read(cells.data, bytes, cells.header.length)) return trouble(TileTrouble::PastEnd);
  if constexpr (std::endian::native != std::endian::little) {
    for (std::size_t i = 0; i < tiles.cells.size(); ++i) tiles.cells[i] = wordAt(&bytes[i * 2]);
  }
  return TileReading{std::move(tiles), TileTrouble::None};
}

}  // namespace pelmora
