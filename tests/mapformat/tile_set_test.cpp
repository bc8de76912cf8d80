#include "mapformat/tile_set.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "mapformat/map_tiles.hpp"
#include "support/bytes_reader.hpp"
#include "support/temp_folder.hpp"

namespace pelmora {
namespace {

using Codes = std::set<TileCode>;

Codes setOf(TerrainType terrain) {
  const std::vector<TileCode> codes = codesOf(terrain);
  return Codes(codes.begin(), codes.end());
}

Codes minus(const Codes& from, const Codes& taken) {
  Codes left;
  std::set_difference(from.begin(), from.end(), taken.begin(), taken.end(),
                      std::inserter(left, left.end()));
  return left;
}

// What is known of the four tile sets, code for code.
TEST(TileSet, EachTerrainHoldsTheKnownCodes) {
  EXPECT_EQ(setOf(TerrainType::Forest).size(), 387u);
  EXPECT_EQ(setOf(TerrainType::Winter).size(), 393u);
  EXPECT_EQ(setOf(TerrainType::Wasteland).size(), 393u);
  EXPECT_EQ(setOf(TerrainType::Swampland).size(), 383u);

  const Codes forest = setOf(TerrainType::Forest);
  const Codes winter = setOf(TerrainType::Winter);
  const Codes swamp = setOf(TerrainType::Swampland);
  EXPECT_EQ(winter, setOf(TerrainType::Wasteland));
  // Each smaller set lies within the larger: Swampland, Forest, Winter.
  EXPECT_TRUE(minus(forest, winter).empty());
  EXPECT_TRUE(minus(swamp, forest).empty());
  EXPECT_EQ(minus(winter, forest), (Codes{0x15, 0x16, 0x17, 0x25, 0x26, 0x27}));
  EXPECT_EQ(minus(winter, swamp),
            (Codes{0x15, 0x16, 0x17, 0x25, 0x26, 0x27, 0x3a, 0x3b, 0x4a, 0x4b}));
}

// The 308 boundary codes are in every set; the sets differ in solid codes
// alone.
TEST(TileSet, BoundaryCodesAreTheSameInEverySet) {
  Codes boundaries;
  for (TileCode code : setOf(TerrainType::Swampland)) {
    if (!partsOf(code).solid) boundaries.insert(code);
  }
  EXPECT_EQ(boundaries.size(), 308u);
  for (TerrainType terrain : AllTerrains) {
    for (TileCode code : setOf(terrain)) {
      if (!partsOf(code).solid) {
        EXPECT_EQ(boundaries.count(code), 1u) << std::hex << code;
      }
    }
  }
}

TEST(TileSet, CodesOutsideTheSetsAreInNone) {
  // 0, codes that real packs hold although no set has them, a fourth
  // variant of a boundary that has three, a shape past D, a class past C,
  // a boundary past 9, and the highest code.
  for (TileCode code : {0x0000, 0x0014, 0x001c, 0x0003, 0x00d0, 0x0123, 0x01e0, 0x0a00, 0x0463,
                        0x0842, 0x1010, 0xffff}) {
    EXPECT_FALSE(anyTerrainHas(static_cast<TileCode>(code))) << std::hex << code;
    EXPECT_EQ(terrainsHolding(static_cast<TileCode>(code)), 0) << std::hex << code;
  }
  EXPECT_EQ(terrainsHolding(0x0015), 0b0110);
  EXPECT_EQ(terrainsHolding(0x003a), 0b0111);
  EXPECT_EQ(terrainsHolding(0x0592), 0b1111);
}

TEST(TileSet, ACodeIsItsClassOrBoundaryShapeAndVariant) {
  struct Case {
    TileCode code;
    TileParts parts;
  };
  for (const Case& c : std::vector<Case>{{0x003a, {true, 3, 0, 0xa}},
                                         {0x00c4, {true, 0xc, 0, 4}},
                                         {0x0592, {false, 5, 9, 2}},
                                         {0x09d4, {false, 9, 0xd, 4}},
                                         {0x1a23, {false, 0x1a, 2, 3}}}) {
    const TileParts got = partsOf(c.code);
    EXPECT_EQ(got.solid, c.parts.solid) << std::hex << c.code;
    EXPECT_EQ(got.group, c.parts.group) << std::hex << c.code;
    EXPECT_EQ(got.shape, c.parts.shape) << std::hex << c.code;
    EXPECT_EQ(got.variant, c.parts.variant) << std::hex << c.code;
  }
}

TEST(TileSet, AMissingVariantIsReplacedByTheLowestOfItsClass) {
  struct Case {
    TerrainType target;
    TileCode code;
    std::optional<TileCode> replacement;
  };
  const std::vector<Case> cases{
      {TerrainType::Swampland, 0x003a, 0x0030},    {TerrainType::Swampland, 0x004b, 0x0040},
      {TerrainType::Forest, 0x0015, 0x0010},       {TerrainType::Swampland, 0x0027, 0x0020},
      {TerrainType::Winter, 0x0015, 0x0015},       {TerrainType::Forest, 0x003a, 0x003a},
      {TerrainType::Swampland, 0x0592, 0x0592},    {TerrainType::Forest, 0x0014, std::nullopt},
      {TerrainType::Winter, 0x0000, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replacementIn(c.target, c.code), c.replacement) << std::hex << c.code;
  }
}

// Whatever the code and the target, the replacement is a code the target
// has, of the same class, and the code itself where the target has it.
TEST(TileSet, EveryReplacementKeepsTheClassInTheTarget) {
  for (TerrainType target : AllTerrains) {
    for (unsigned code = 0; code <= 0xffff; ++code) {
      const TileCode tile = static_cast<TileCode>(code);
      const std::optional<TileCode> replacement = replacementIn(target, tile);
      ASSERT_EQ(replacement.has_value(), anyTerrainHas(tile)) << std::hex << code;
      if (!replacement) continue;
      EXPECT_TRUE(terrainHas(target, *replacement)) << std::hex << code;
      EXPECT_EQ(*replacement & 0xfff0, tile & 0xfff0) << std::hex << code;
      if (terrainHas(target, tile)) {
        EXPECT_EQ(*replacement, tile) << std::hex << code;
      }
    }
  }
}

// The maps that players made use codes of their own terrain only.
TEST(TileSet, RealMapsUseTheirOwnTerrainsCodes) {
  struct RealMap {
    const char* file;
    TerrainType terrain;
  };
  for (const RealMap& map : std::vector<RealMap>{{"farscape.pud", TerrainType::Forest},
                                                 {"islands.pud", TerrainType::Winter},
                                                 {"crisscross.pud", TerrainType::Forest},
                                                 {"ambush.pud", TerrainType::Forest}}) {
    SCOPED_TRACE(map.file);
    testing::BytesReader reader(testing::readFile(std::string(PELMORA_MAPS_DIR) + "/" + map.file));
    const TileReading read = readMapTiles(reader);
    ASSERT_TRUE(read.tiles);
    for (TileCode code : read.tiles->cells) {
      ASSERT_TRUE(terrainHas(map.terrain, code)) << std::hex << code;
    }
  }
}

}  // namespace
}  // namespace pelmora
