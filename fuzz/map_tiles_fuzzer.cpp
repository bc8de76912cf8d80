// Any bytes as a map file, read for its cells.
//
// The read never fails and never reads far: a bounded number of reads, none
// at a negative place or past 2 GiB. The cells are what the file holds: the
// data of the first MTXM section, found by stepping from each header to the
// next by the length the map gives, when the first DIM section has its
// right length and MTXM holds one word for each of its cells, whole;
// otherwise the reading says why not. The walk's end is the one the whole
// file shows. Whatever the codes, the census and the replacements keep what
// the tile sets promise.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "mapformat/map_sections.hpp"
#include "mapformat/map_tiles.hpp"
#include "mapformat/tile_census.hpp"
#include "support/bytes_reader.hpp"

namespace {

using namespace pelmora;
using fuzzing::numberAt;

struct Plain {
  std::optional<std::size_t> dim;   // where the first DIM's header stands
  std::optional<std::size_t> mtxm;  // and the first MTXM's
};

// The plain walk, with the whole file at hand.
Plain plainWalk(std::string_view bytes) {
  Plain found;
  std::size_t offset = 0;
  for (int walked = 0;
       walked < MaxSectionsWalked && offset + 8 <= bytes.size() && !(found.dim && found.mtxm);
       ++walked) {
    if (bytes.substr(offset, 4) == "DIM " && !found.dim) found.dim = offset;
    if (bytes.substr(offset, 4) == "MTXM" && !found.mtxm) found.mtxm = offset;
    offset += 8 + static_cast<std::size_t>(numberAt(bytes, offset + 4, 4));
  }
  return found;
}

TileTrouble plainTrouble(std::string_view bytes, const Plain& found) {
  if (!found.dim || numberAt(bytes, *found.dim + 4, 4) != 4 || *found.dim + 12 > bytes.size()) {
    return TileTrouble::NoSize;
  }
  if (!found.mtxm) return TileTrouble::NoCells;
  const std::uint64_t length = numberAt(bytes, *found.mtxm + 4, 4);
  if (*found.mtxm + 8 + length > bytes.size()) return TileTrouble::PastEnd;
  const std::uint64_t cells =
      std::uint64_t{numberAt(bytes, *found.dim + 8, 2)} * numberAt(bytes, *found.dim + 10, 2);
  if (length != cells * 2) return TileTrouble::Disagree;
  if (cells > MaxCellsRead) return TileTrouble::TooLarge;
  return TileTrouble::None;
}

WalkEnd plainEnd(std::string_view bytes) {
  std::uint64_t offset = 0;
  int walked = 0;
  while (walked < MaxSectionsWalked && offset + 8 <= bytes.size()) {
    offset += 8 + std::uint64_t{numberAt(bytes, static_cast<std::size_t>(offset) + 4, 4)};
    ++walked;
  }
  if (offset < bytes.size())
    return walked == MaxSectionsWalked ? WalkEnd::TooMany : WalkEnd::LeftOver;
  return offset == bytes.size() ? WalkEnd::Clean : WalkEnd::PastEnd;
}

void checkCells(const TileReading& read, std::string_view bytes, const Plain& found) {
  FUZZ_CHECK(read.trouble == plainTrouble(bytes, found));
  FUZZ_CHECK(read.tiles.has_value() == (read.trouble == TileTrouble::None));
  if (!read.tiles) return;
  FUZZ_CHECK(read.tiles->offset == static_cast<std::int64_t>(*found.mtxm + 8));
  FUZZ_CHECK(read.tiles->cells.size() ==
             std::size_t{read.tiles->size.width} * read.tiles->size.height);
  for (std::size_t i = 0; i < read.tiles->cells.size(); ++i) {
    FUZZ_CHECK(read.tiles->cells[i] == numberAt(bytes, *found.mtxm + 8 + 2 * i, 2));
  }
}

// Every smaller set lies within the larger: Swampland, Forest, then Winter
// and Wasteland alike; a replacement stays in its class, in the target's set.
void checkCensus(const MapTiles& tiles) {
  const TileCensus census = censusOf(tiles.cells);
  FUZZ_CHECK(census.cells == tiles.cells.size());
  FUZZ_CHECK(census.lackingIn(TerrainType::Winter) == census.lackingIn(TerrainType::Wasteland));
  FUZZ_CHECK(census.lackingIn(TerrainType::Winter) <= census.lackingIn(TerrainType::Forest));
  FUZZ_CHECK(census.lackingIn(TerrainType::Forest) <= census.lackingIn(TerrainType::Swampland));
  FUZZ_CHECK(census.inNoTerrain <= census.lackingIn(TerrainType::Winter));
  for (TileCode code : tiles.cells) {
    for (TerrainType target : AllTerrains) {
      const std::optional<TileCode> replacement = replacementIn(target, code);
      FUZZ_CHECK(replacement.has_value() == anyTerrainHas(code));
      if (!replacement) continue;
      FUZZ_CHECK(terrainHas(target, *replacement));
      FUZZ_CHECK((*replacement & 0xfff0) == (code & 0xfff0));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  testing::BytesReader reader(bytes);
  const TileReading read = readMapTiles(reader);

  // The first read, a header for each section walked, DIM's data, the probe
  // of MTXM's last byte and its data.
  FUZZ_CHECK(reader.reads <= 1 + MaxSectionsWalked + 3);
  FUZZ_CHECK(!reader.negativeOffset);
  FUZZ_CHECK(reader.farthest < std::int64_t{1} << 31);
  checkCells(read, bytes, plainWalk(bytes));
  if (read.tiles) checkCensus(*read.tiles);

  testing::BytesReader again(bytes);
  SectionWalk walk(again);
  while (walk.next()) {
  }
  FUZZ_CHECK(walk.end() == plainEnd(bytes));
  return 0;
}
