/*
 * Runs readMapTiles over real maps, small maps built in memory and damaged ones, and SectionWalk
 * alone to see how it names the end of a walk. Each case's bytes go through a BytesReader, which
 * also counts reads and notes the places asked for, so the damaged cases check cost along with
 * result. A good reading has tiles and no trouble, a refused one the reverse.
 */
#include "mapformat/map_tiles.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapformat/map_sections.hpp"
#include "support/bytes_reader.hpp"
#include "support/temp_folder.hpp"
#include "support/tile_map_bytes.hpp"

namespace pelmora {
namespace {

using testing::BytesReader;
using testing::cellBytes;
using testing::dimensions;
using testing::mapStart;
using testing::section;
using testing::sectionHeader;

// Six codes for a map of 3 by 2: 12 bytes of MTXM data, at two bytes a cell.
const std::vector<TileCode> Cells{0x0010, 0x003a, 0x0592, 0x0070, 0x0015, 0x0000};

TEST(MapTiles, RealMapsGiveOneCodePerCell) {
  struct RealMap {
    const char* file;
    MapSize size;
    std::int64_t offset;  // of MTXM's data
  };
  for (const RealMap& map : std::vector<RealMap>{{"farscape.pud", {96, 96}, 6790},
                                                 {"islands.pud", {128, 128}, 6790},
                                                 {"crisscross.pud", {128, 128}, 7054},
                                                 {"ambush.pud", {64, 64}, 7044}}) {
    SCOPED_TRACE(map.file);
    const std::string bytes = testing::readFile(std::string(PELMORA_MAPS_DIR) + "/" + map.file);
    BytesReader reader(bytes);
    const TileReading read = readMapTiles(reader);
    ASSERT_TRUE(read.tiles);
    EXPECT_EQ(read.trouble, TileTrouble::None);
    EXPECT_EQ(read.tiles->size, map.size);
    EXPECT_EQ(read.tiles->offset, map.offset);
    ASSERT_EQ(read.tiles->cells.size(), std::size_t{map.size.width} * map.size.height);
    // A section's header is a name of 4 bytes and a length of 4, so data at 6790 has its name at
    // 6782.
    EXPECT_EQ(bytes.substr(map.offset - 8, 4), "MTXM");
    // Compared inside EXPECT_TRUE, so that a mismatch does not print both strings, 32768 bytes
    // each for 128 by 128.
    EXPECT_TRUE(cellBytes(read.tiles->cells) ==
                bytes.substr(map.offset, read.tiles->cells.size() * 2));
  }
}

TEST(MapTiles, ASmallMapGivesItsCellsInOrder) {
  BytesReader reader(testing::tileMap(0, 3, 2, Cells));
  const TileReading read = readMapTiles(reader);
  ASSERT_TRUE(read.tiles);
  EXPECT_EQ(read.tiles->size, (MapSize{3, 2}));
  EXPECT_EQ(read.tiles->cells, Cells);
}

struct Damaged {
  const char* name;
  std::string bytes;
  TileTrouble trouble;
};

// Whatever the lengths say, the walk costs a bounded number of reads, asks
// nothing past any map, and reads the cells only where the file holds them.
TEST(MapTiles, DamagedSectionTablesGiveNoCells) {
  const std::string start = mapStart(0);
  const std::string cells = section("MTXM", cellBytes(Cells));
  // Without a usable DIM the answer is NoSize, even where MTXM is out of reach too. With one, the
  // 12 bytes of cells disagree with 3 by 3, which needs 18, and with 2 by 2, which needs 8. The
  // largest DIM needs 65535 * 65535 * 2 = 8589672450 bytes, more than 32 bits hold, and must still
  // give Disagree.
  const std::vector<Damaged> cases{
      {"no DIM", start + cells, TileTrouble::NoSize},
      {"DIM too long", start + section("DIM ", "\3\0\2\0\0") + cells, TileTrouble::NoSize},
      {"DIM after a length past the end",
       start + sectionHeader("UDTA", 4000) + dimensions(3, 2) + cells, TileTrouble::NoSize},
      {"no MTXM", start + dimensions(3, 2) + section("SQM ", cellBytes(Cells)),
       TileTrouble::NoCells},
      {"MTXM's length past the end",
       start + dimensions(3, 2) + sectionHeader("MTXM", 12) + cellBytes(Cells).substr(0, 10),
       TileTrouble::PastEnd},
      {"MTXM's huge length", start + dimensions(3, 2) + sectionHeader("MTXM", 0xFFFFFFFF),
       TileTrouble::PastEnd},
      {"MTXM shorter than DIM", start + dimensions(3, 3) + cells, TileTrouble::Disagree},
      {"MTXM longer than DIM", start + dimensions(2, 2) + cells, TileTrouble::Disagree},
      {"the largest DIM", start + dimensions(0xFFFF, 0xFFFF) + cells, TileTrouble::Disagree},
      {"a damaged first DIM, a good second", start + section("DIM ", "") + dimensions(3, 2) + cells,
       TileTrouble::NoSize},
      {"an empty file", "", TileTrouble::NoSize},
  };
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.name);
    BytesReader reader(c.bytes);
    const TileReading read = readMapTiles(reader);
    EXPECT_FALSE(read.tiles);
    EXPECT_EQ(read.trouble, c.trouble);
    // One read of the start, one for each section walked, and two more for the data of DIM and
    // MTXM.
    EXPECT_LE(reader.reads, 1 + MaxSectionsWalked + 2);
    EXPECT_FALSE(reader.negativeOffset);
    EXPECT_LT(reader.farthest, std::int64_t{1} << 31);
  }
}

// A later MTXM is no second opinion, and the first one counts.
TEST(MapTiles, TheFirstMtxmCounts) {
  const std::vector<TileCode> other{0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020};
  // The first MTXM stands before DIM, so its size can be checked only later in the walk. Both MTXM
  // sections fit 3 by 2, and only the codes tell which was taken.
  BytesReader reader(mapStart(0) + section("MTXM", cellBytes(Cells)) + dimensions(3, 2) +
                     section("MTXM", cellBytes(other)));
  const TileReading read = readMapTiles(reader);
  ASSERT_TRUE(read.tiles);
  EXPECT_EQ(read.tiles->cells, Cells);
}

// More cells than any editor makes are left unread, even in a file that
// holds them: a map's DIM alone never sets what is taken into memory.
TEST(MapTiles, TooManyCellsAreLeftUnread) {
  const std::uint16_t side = 1025;
  const std::vector<TileCode> many(std::size_t{side} * side, 0x0010);
  // MTXM holds all 1025 * 1025 * 2 = 2101250 bytes, so its length agrees with DIM and the number
  // of cells is the one reason to refuse.
  BytesReader reader(mapStart(0) + dimensions(side, side) + section("MTXM", cellBytes(many)));
  const TileReading read = readMapTiles(reader);
  EXPECT_FALSE(read.tiles);
  EXPECT_EQ(read.trouble, TileTrouble::TooLarge);
}

TEST(SectionWalk, TellsWhyItStopped) {
  struct Case {
    const char* name;
    std::string bytes;
    WalkEnd end;
  };
  const std::string map = testing::tileMap(0, 3, 2, Cells);
  // UNIT promising 9 bytes with 8 left is PastEnd; 3 stray bytes, too few for a header of 8, are
  // LeftOver. Empty sections count towards the limit too, so MaxSectionsWalked of them after the
  // map's own are too many.
  const std::vector<Case> cases{
      {"a whole map", map, WalkEnd::Clean},
      {"a long whole map", map + section("UNIT", std::string(400, 'n')), WalkEnd::Clean},
      {"an empty last section", map + section("SIGN", ""), WalkEnd::Clean},
      {"a last length past the end", map + sectionHeader("UNIT", 9) + "12345678", WalkEnd::PastEnd},
      {"a long file's last length past the end",
       map + section("UNIT", std::string(400, 'n')) + sectionHeader("SIGN", 2), WalkEnd::PastEnd},
      {"a header cut short", map + "UNI", WalkEnd::LeftOver},
      {"too many sections",
       map +
           [] {
             std::string many;
             for (int i = 0; i < MaxSectionsWalked; ++i) many += section("ZERO", "");
             return many;
           }(),
       WalkEnd::TooMany},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BytesReader reader(c.bytes);
    SectionWalk walk(reader);
    while (walk.next()) {
    }
    EXPECT_EQ(walk.end(), c.end);
  }
}

}  // namespace
}  // namespace pelmora
