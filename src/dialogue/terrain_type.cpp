/*
 * Looks up rows of TerrainTable by terrain word or by typed reply, with a fallback when no row
 * matches.
 */
#include "dialogue/terrain_type.hpp"

namespace pelmora {

std::string_view terrainReport(std::int16_t word) {
  for (const TerrainTexts& t : TerrainTable) {
    if (word == static_cast<std::int16_t>(t.type)) return t.report;
  }
  return UnknownTerrainReport;
}

std::string_view terrainName(std::int16_t word) {
  for (const TerrainTexts& t : TerrainTable) {
    if (word == static_cast<std::int16_t>(t.type)) return t.terrain;
  }
  return UnknownTerrain;
}

// Replies run one above the codes: "1" gives Forest, code 0.
std::optional<TerrainTexts> terrainForReply(std::string_view reply) {
  for (const TerrainTexts& t : TerrainTable) {
    if (reply == t.reply) return t;
  }
  return std::nullopt;
}

}  // namespace pelmora
