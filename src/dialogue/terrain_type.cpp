#include "dialogue/terrain_type.hpp"

namespace pelmora {

std::string_view terrainReport(std::int16_t word) {
  for (const TerrainTexts& t : TerrainTable) {
    if (word == static_cast<std::int16_t>(t.type)) return t.report;
  }
  return UnknownTerrainReport;
}

// The table stands in the order of the terrains' codes, so that a terrain
// finds its texts by its code.
static_assert([] {
  for (std::size_t i = 0; i < TerrainTable.size(); ++i) {
    if (indexOf(TerrainTable[i].type) != i) return false;
  }
  return true;
}());

std::string_view terrainName(TerrainType type) {
  return TerrainTable[indexOf(type)].terrain;
}

std::string_view terrainName(std::int16_t word) {
  const std::optional<TerrainType> type = terrainOfWord(word);
  return type ? terrainName(*type) : UnknownTerrain;
}

// Replies run one above the codes: "1" gives Forest, code 0.
std::optional<TerrainTexts> terrainForReply(std::string_view reply) {
  for (const TerrainTexts& t : TerrainTable) {
    if (reply == t.reply) return t;
  }
  return std::nullopt;
}

}  // namespace pelmora
