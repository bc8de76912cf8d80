#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mapformat/terrain_words.hpp"

namespace pelmora {

// A map's cell names its tile by a 16-bit code, and each terrain draws the
// cells from a tile set of its own. The sets do not hold the same codes: a
// map changed to a terrain whose set lacks a code it uses has cells that
// the game has no picture for in that terrain.
//
// A code 0x00Cv is a solid tile: C its class (1 light water, 2 dark water,
// 3 light coast, 4 dark coast, 5 light ground, 6 dark ground, 7 forest,
// 8 rocks, 9 to C the walls), v its variant, of which only the picture
// differs. A code 0x0PSv, P from 1 to 9, is a boundary tile: the meeting of
// two classes (P), its shape (S) and its variant (v). Every boundary code is
// in all four sets alike; the sets differ in their solid variants alone.
using TileCode = std::uint16_t;

struct TileParts {
  bool solid;          // a solid tile, or a boundary tile
  std::uint8_t group;  // the class C of a solid tile, the boundary P of another
  std::uint8_t shape;  // the shape S of a boundary tile; 0 for a solid one
  std::uint8_t variant;
};

TileParts partsOf(TileCode code);

// Whether the terrain's tile set holds the code.
bool terrainHas(TerrainType terrain, TileCode code);

// Whether any terrain's set holds it: code 0 and any code outside the sets
// stand for no tile at all, and a map using one is damaged in every terrain.
bool anyTerrainHas(TileCode code);

// Every code of the terrain's set, in increasing order.
std::vector<TileCode> codesOf(TerrainType terrain);

// The code that takes the place of `code` on a map changed to `target`:
// the code itself where the target has it; for a solid code that it lacks,
// the lowest variant of the same class that the target has (variant 0,
// which every set holds for every class: each class's plain picture, that
// never looks out of place beside its neighbours). The cell keeps its
// class, so its passability, building rules and the movement and action
// maps stay right, and the same map always comes out the same. Nothing for
// a code that no terrain has: there is no class to keep.
std::optional<TileCode> replacementIn(TerrainType target, TileCode code);

// The terrains whose sets hold a code, one bit each (bit 0 Forest to bit 3
// Swampland).
std::uint8_t terrainsHolding(TileCode code);

// How many of `cells` each set of terrains holds, by the bits above: the
// count of a map's cells, one look-up a cell.
std::array<std::uint32_t, 16> cellsByHolding(std::span<const TileCode> cells);

}  // namespace pelmora
