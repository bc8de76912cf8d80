#include "mapformat/tile_set.hpp"

#include <array>

namespace pelmora {

namespace {

// Variants as a bit each, bit v for variant v.
using Variants = std::uint16_t;

constexpr Variants variants(std::initializer_list<int> list) {
  Variants set = 0;
  for (int v : list) set = static_cast<Variants>(set | (1u << v));
  return set;
}

constexpr std::size_t SolidClasses = 0xD;  // 0 (none) to C

// The solid variants each terrain's set holds, class by class, in the order
// Forest, Winter, Wasteland, Swampland. Winter and Wasteland have three more
// waters (5 to 7) than Forest and Swampland; Swampland lacks the coasts' a
// and b, which the other three have.
constexpr std::array<std::array<Variants, 4>, SolidClasses> SolidVariants = [] {
  const Variants water = variants({0, 1, 2, 3});
  const Variants moreWater = variants({0, 1, 2, 3, 5, 6, 7});
  const Variants coast = variants({0, 1, 2, 4, 5, 6, 7, 8, 9, 0xa, 0xb});
  const Variants swampCoast = variants({0, 1, 2, 4, 5, 6, 7, 8, 9});
  const Variants ground = variants({0, 1, 2, 4, 5, 6, 7, 8, 9, 0xa, 0xb, 0xc, 0xd, 0xe, 0xf});
  const Variants forest = variants({0, 1, 2});
  const Variants rocks = variants({0, 1, 2, 3});
  const Variants wall = variants({0, 2, 4});
  std::array<std::array<Variants, 4>, SolidClasses> table{};
  table[1] = table[2] = {water, moreWater, moreWater, water};
  table[3] = table[4] = {coast, coast, coast, swampCoast};
  table[5] = table[6] = {ground, ground, ground, ground};
  table[7] = {forest, forest, forest, forest};
  table[8] = {rocks, rocks, rocks, rocks};
  for (std::size_t c = 9; c < SolidClasses; ++c) table[c] = {wall, wall, wall, wall};
  return table;
}();

constexpr std::size_t Boundaries = 10;  // 1 to 9
constexpr std::size_t Shapes = 0xE;     // 0 to D

// The variants of each boundary's shapes, the same in every set. Most
// shapes have two pictures. Where waters, coasts and grounds meet (1 to 3, 5
// and 6), the shapes that one class fills half of (2, 4, 9, B) have three;
// rocks meeting coast have one for four shapes (6, A, C, D); the walls have
// their intact, damaged and destroyed pictures, the straight pieces (4, 9)
// two of each.
constexpr std::array<std::array<Variants, Shapes>, Boundaries> BoundaryVariants = [] {
  std::array<std::array<Variants, Shapes>, Boundaries> table{};
  for (std::size_t p = 1; p < Boundaries; ++p) {
    for (std::size_t s = 0; s < Shapes; ++s) {
      const bool half = s == 0x2 || s == 0x4 || s == 0x9 || s == 0xb;
      Variants set = variants({0, 1});
      if (p == 4 && (s == 0x6 || s == 0xa || s == 0xc || s == 0xd)) set = variants({0});
      if (p != 4 && p != 7 && p < 8 && half) set = variants({0, 1, 2});
      if (p >= 8) set = s == 0x4 || s == 0x9 ? variants({0, 1, 3, 4, 6, 7}) : variants({0, 2, 4});
      table[p][s] = set;
    }
  }
  return table;
}();

constexpr TileCode HighestCode = 0x0FFF;

constexpr bool has(Variants set, int variant) {
  return (set >> variant) & 1u;
}

constexpr bool holds(std::size_t terrain, TileCode code) {
  if (code <= 0xFF) {
    const std::size_t group = code >> 4;
    return group < SolidClasses && has(SolidVariants[group][terrain], code & 0xF);
  }
  const std::size_t group = code >> 8;
  const std::size_t shape = (code >> 4) & 0xF;
  return code <= HighestCode && group < Boundaries && shape < Shapes &&
         has(BoundaryVariants[group][shape], code & 0xF);
}

// Every code up to the highest, with the terrains that hold it: a count of a
// map's cells looks each up once.
constexpr std::array<std::uint8_t, HighestCode + 1> Holding = [] {
  std::array<std::uint8_t, HighestCode + 1> table{};
  for (std::size_t code = 0; code <= HighestCode; ++code) {
    for (std::size_t terrain = 0; terrain < AllTerrains.size(); ++terrain) {
      if (holds(terrain, static_cast<TileCode>(code))) table[code] |= 1u << terrain;
    }
  }
  return table;
}();

}  // namespace

TileParts partsOf(TileCode code) {
  const auto nibble = [code](int at) { return static_cast<std::uint8_t>((code >> at) & 0xF); };
  if (code <= 0xFF) return TileParts{true, nibble(4), 0, nibble(0)};
  return TileParts{false, static_cast<std::uint8_t>(code >> 8), nibble(4), nibble(0)};
}

bool terrainHas(TerrainType terrain, TileCode code) {
  return (terrainsHolding(code) >> indexOf(terrain)) & 1u;
}

std::uint8_t terrainsHolding(TileCode code) {
  return code <= HighestCode ? Holding[code] : 0;
}

// Every 16-bit code, with the terrains that hold it: no code needs a test of
// its range first.
constexpr std::array<std::uint8_t, 0x10000> HoldingOfEvery = [] {
  std::array<std::uint8_t, 0x10000> table{};
  for (std::size_t code = 0; code <= HighestCode; ++code) table[code] = Holding[code];
  return table;
}();

// Nearly every map has only cells that all four terrains hold, so a first
// pass asks only whether all do, with one look-up and no store a cell (in
// four lanes, so that the look-ups overlap): a listing of a large pack
// spends its time reading, not counting. Only a map with a cell that some
// terrain lacks is counted, in four counts side by side, so that cells in a
// row that look alike (most do) do not wait on one another's count.
std::array<std::uint32_t, 16> cellsByHolding(std::span<const TileCode> cells) {
  constexpr std::size_t Lanes = 4;
  constexpr std::uint8_t AllFour = 0xF;
  std::array<std::uint8_t, Lanes> all{AllFour, AllFour, AllFour, AllFour};
  std::size_t i = 0;
  for (; i + Lanes <= cells.size(); i += Lanes) {
    for (std::size_t lane = 0; lane < Lanes; ++lane) all[lane] &= HoldingOfEvery[cells[i + lane]];
  }
  for (; i < cells.size(); ++i) all[0] &= HoldingOfEvery[cells[i]];
  std::array<std::uint32_t, 16> counts{};
  if ((all[0] & all[1] & all[2] & all[3]) == AllFour) {
    counts[AllFour] = static_cast<std::uint32_t>(cells.size());
    return counts;
  }
  std::array<std::array<std::uint32_t, 16>, Lanes> lanes{};
  for (i = 0; i + Lanes <= cells.size(); i += Lanes) {
    for (std::size_t lane = 0; lane < Lanes; ++lane) ++lanes[lane][HoldingOfEvery[cells[i + lane]]];
  }
  for (; i < cells.size(); ++i) ++lanes[0][HoldingOfEvery[cells[i]]];
  for (const auto& lane : lanes) {
    for (std::size_t h = 0; h < counts.size(); ++h) counts[h] += lane[h];
  }
  return counts;
}

bool anyTerrainHas(TileCode code) {
  return terrainsHolding(code) != 0;
}

std::vector<TileCode> codesOf(TerrainType terrain) {
  std::vector<TileCode> codes;
  for (TileCode code = 0; code <= HighestCode; ++code) {
    if (terrainHas(terrain, code)) codes.push_back(code);
  }
  return codes;
}

std::optional<TileCode> replacementIn(TerrainType target, TileCode code) {
  if (terrainHas(target, code)) return code;
  if (!anyTerrainHas(code) || !partsOf(code).solid) return std::nullopt;
  const Variants held = SolidVariants[partsOf(code).group][indexOf(target)];
  for (int v = 0; v < 16; ++v) {
    if (has(held, v)) return static_cast<TileCode>((code & 0xFFF0) | v);
  }
  return std::nullopt;
}

}  // namespace pelmora
