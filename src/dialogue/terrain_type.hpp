#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "mapformat/terrain_words.hpp"

namespace pelmora {

// How the dialogue and the commands name and offer each terrain.
struct TerrainTexts {
  TerrainType type;
  std::string_view terrain;    // the terrain's own name
  std::string_view report;     // the report line for a map of this terrain
  std::string_view listEntry;  // its line in the terrain list
  std::string_view reply;      // the reply that chooses it
  std::string_view name;       // how the success line names it
};

inline constexpr std::array<TerrainTexts, 4> TerrainTable{{
    {TerrainType::Forest, "Forest", "The current terrain type is Forest.", "(1) Forest", "1",
     "Forest!"},
    {TerrainType::Winter, "Winter", "The current terrain type is Winter.", "(2) Winter", "2",
     "Winter!"},
    {TerrainType::Wasteland, "Wasteland", "The current terrain type is Wasteland.", "(3) Wasteland",
     "3", "Wasteland!"},
    {TerrainType::Swampland, "Swampland", "The current terrain type is Swampland.", "(4) Swampland",
     "4", "Swampland!"},
}};

inline constexpr std::string_view UnknownTerrainReport = "The current terrain type is unknown.";
inline constexpr std::string_view UnknownTerrain = "unknown";

// The report line for a terrain word as read: only the exact codes 0 to 3
// name a terrain.
std::string_view terrainReport(std::int16_t word);

// The terrain's own name.
std::string_view terrainName(TerrainType type);

// The terrain's name for a word as read, as the report line names it.
std::string_view terrainName(std::int16_t word);

// The terrain that a reply chooses, compared as whole texts.
std::optional<TerrainTexts> terrainForReply(std::string_view reply);

}  // namespace pelmora
