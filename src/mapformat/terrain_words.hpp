#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pelmora {

// The four terrains, by the code that a map's terrain word holds for each.
enum class TerrainType : std::int16_t { Forest = 0, Winter = 1, Wasteland = 2, Swampland = 3 };

inline constexpr std::array<TerrainType, 4> AllTerrains{
    TerrainType::Forest, TerrainType::Winter, TerrainType::Wasteland, TerrainType::Swampland};

// Where the map keeps its terrain word: a little-endian 16-bit value at this
// byte offset from the start of the file (the 107th byte).
inline constexpr std::int32_t TerrainWordOffset = 106;

// A map file is a run of sections, each a 4-character name, a 32-bit
// little-endian length and the data. Every map begins with the same four
// (TYPE, VER , DESC, OWNR), so the fifth section's header always stands at
// offset 98 and its data at 106: that section is ERA (or, in some
// expansion maps, ERAX alone), and its 2-byte data is the terrain word.
inline constexpr std::int32_t EraHeaderOffset = 98;

// Maps made for the expansion's swamp terrain carry a second terrain word in
// an ERAX section right after the ERA word, and the game from version 1.33
// on reads that one instead. It counts only where it stands in its usual
// place: "ERAX" at offset 108 with a length of 2, its word at offset 116.
inline constexpr std::int32_t ExpansionHeaderOffset = 108;
inline constexpr std::int32_t ExpansionWordOffset = 116;

// The terrain a word names: only the exact codes 0 to 3 name one.
constexpr std::optional<TerrainType> terrainOfWord(std::int16_t word) {
  if (word < 0 || word >= static_cast<std::int16_t>(AllTerrains.size())) return std::nullopt;
  return static_cast<TerrainType>(word);
}

constexpr std::size_t indexOf(TerrainType type) {
  return static_cast<std::size_t>(type);
}

}  // namespace pelmora
