#include "mapformat/tile_census.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace pelmora {
namespace {

TEST(TileCensus, CountsTheCellsEachTerrainLacks) {
  // Water, a water only Winter and Wasteland have, a coast that Swampland
  // lacks, code 0 that no terrain has, a boundary every terrain has.
  const TileCensus census = censusOf({0x0010, 0x0015, 0x0015, 0x003a, 0x0000, 0x0592, 0xffff});
  EXPECT_EQ(census.cells, 7u);
  EXPECT_EQ(census.inNoTerrain, 2u);
  EXPECT_EQ(census.lackingIn(TerrainType::Forest), 4u);
  EXPECT_EQ(census.lackingIn(TerrainType::Winter), 2u);
  EXPECT_EQ(census.lackingIn(TerrainType::Wasteland), 2u);
  EXPECT_EQ(census.lackingIn(TerrainType::Swampland), 5u);
  for (TerrainType terrain : AllTerrains) EXPECT_FALSE(census.fits(terrain));
}

TEST(TileCensus, ACodeOfEverySetFitsEveryTerrain) {
  const TileCensus census = censusOf({0x0010, 0x0592, 0x0070, 0x09d4});
  EXPECT_EQ(census.inNoTerrain, 0u);
  for (TerrainType terrain : AllTerrains) EXPECT_TRUE(census.fits(terrain));
  EXPECT_TRUE(censusOf({}).fits(TerrainType::Swampland));
}

// Cells are counted several at a time: every one of them counts, the last
// few of an odd count too.
TEST(TileCensus, CountsEveryCellOfALongRow) {
  std::vector<TileCode> cells;
  for (int i = 0; i < 1001; ++i) cells.push_back(i % 3 == 0 ? 0x0015 : i % 7 == 0 ? 0 : 0x0010);
  const TileCensus census = censusOf(cells);
  EXPECT_EQ(census.cells, 1001u);
  EXPECT_EQ(census.inNoTerrain, 95u);
  EXPECT_EQ(census.lackingIn(TerrainType::Forest), 334u + 95u);
  EXPECT_EQ(census.lackingIn(TerrainType::Winter), 95u);
}

// The count takes a fast way through maps whose every cell all four
// terrains hold; a single cell that one lacks, wherever it stands among
// the others (the count goes four cells at a time), is counted all the same.
TEST(TileCensus, OneLackingCellAnywhereIsCounted) {
  for (std::size_t length : {1u, 3u, 4u, 5u, 8u, 11u}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const TileCode odd : {TileCode{0x0015}, TileCode{0x003a}, TileCode{0x0000},
                                 TileCode{0x1000}, TileCode{0xffff}}) {
        std::vector<TileCode> cells(length, 0x0010);
        cells[at] = odd;
        const TileCensus census = censusOf(cells);
        SCOPED_TRACE(::testing::Message()
                     << length << " cells, " << std::hex << odd << " at " << at);
        EXPECT_EQ(census.cells, length);
        for (TerrainType terrain : AllTerrains) {
          EXPECT_EQ(census.lackingIn(terrain), terrainHas(terrain, odd) ? 0u : 1u);
        }
      }
    }
  }
}

}  // namespace
}  // namespace pelmora
