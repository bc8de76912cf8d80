/*
 * Picks the gold mines, oil patches and start locations out of a map's unit records. A SectionWalk
 * finds the section and reads its records in blocks; markOf sorts them by type, and those it knows
 * that stand inside the given size are kept in file order, duplicates included.
 */
#include "preview/map_marks.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "mapformat/little_endian.hpp"
#include "mapformat/map_sections.hpp"

namespace pelmora {

namespace {

// Records read at once: a small buffer whatever the section's length.
constexpr std::size_t RecordsPerRead = 256;

std::optional<Mark> markOf(std::uint8_t type) {
  switch (type) {
    case 0x5c:
      return Mark::GoldMine;
    case 0x5d:
      return Mark::OilPatch;
    case 0x5e:
    case 0x5f:
      return Mark::StartLocation;
    default:
      return std::nullopt;
  }
}

std::optional<Section> firstUnits(SectionWalk& walk) {
  while (const std::optional<Section> section = walk.next()) {
    if (section->named("UNIT")) return section;
  }
  return std::nullopt;
}

}  // namespace

std::vector<MarkPlace> readMapMarks(MapReader& map, MapSize size) {
  SectionWalk walk(map);
  const std::optional<Section> units = firstUnits(walk);
  std::vector<MarkPlace> marks;
  // Where the first UNIT section is cut short there are no marks: no later one is tried.
  if (!units || !walk.holds(*units)) return marks;
  // Division drops a partial record: a length of 20 gives 2 records.
  const std::size_t records =
      std::min<std::size_t>(units->header.length / UnitRecordLength, MaxUnitsRead);
  std::array<std::uint8_t, RecordsPerRead * UnitRecordLength> block;
  for (std::size_t first = 0; first < records; first += RecordsPerRead) {
    const std::size_t count = std::min(RecordsPerRead, records - first);
    const auto at = units->data + static_cast<std::int64_t>(first * UnitRecordLength);
    // A refused read ends the loop, but the marks of earlier blocks are still returned.
    if (!walk.read(at, block.data(), count * UnitRecordLength)) break;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* record = &block[i * UnitRecordLength];
      const std::optional<Mark> mark = markOf(record[4]);
      const std::uint16_t x = wordAt(record);
      const std::uint16_t y = wordAt(record + 2);
      if (mark && x < size.width && y < size.height) marks.push_back({x, y, *mark});
    }
  }
  return marks;
}

}  // namespace pelmora
