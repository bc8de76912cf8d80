/*
 * Reads a map's terrain words or changes them, each time from a head read within the same call.
 */
#include "mapformat/map_terrain.hpp"

namespace pelmora {

TerrainWords readMapTerrain(MapAccess& map) {
  return terrainWordsOf(readMapHead(map));
}

TerrainChange changeMapTerrain(MapAccess& map, TerrainType type, const ChangeRules& rules) {
  const MapHead head = readMapHead(map);
  const TerrainWords before = terrainWordsOf(head);
  // Comes before the comparison, so an unknown word is refused whatever rewriteSame says.
  if (rules.refuseUnknown && !wordsAreKnown(before)) map.refuse(MapRefusal::UnknownWord);
  if (!rules.rewriteSame && alreadyIs(before, type)) return TerrainChange{before, false};
  map.writeWhole(terrainWrite(head, type));
  return TerrainChange{before, true};
}

}  // namespace pelmora
