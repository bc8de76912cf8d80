#include "mapformat/tile_census.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pelmora
