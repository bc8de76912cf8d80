/*
 * Reads a map's head through MapAccess, lets only heads that isMap accepts go further, and reports
 * or changes their terrain words.
 */
#include "mapformat/map_terrain.hpp"

namespace pelmora {

namespace {

MapHead mapHeadOf(MapAccess& map) {
  const MapHead head = map.readHead();
  if (!isMap(head)) map.refuse(MapRefusal::NotAMap);
  return head;
}

}  // namespace

TerrainWords readMapTerrain(MapAccess& map) {
  return terrainWordsOf(mapHeadOf(map));
}

TerrainChange changeMapTerrain(MapAccess& map, TerrainType type, const ChangeRules& rules) {
  const MapHead head = mapHeadOf(map);
  const TerrainWords before = terrainWordsOf(head);
  if (rules.refuseUnknown && !wordsAreKnown(before)) map.refuse(MapRefusal::UnknownWord);
  if (!rules.rewriteSame && alreadyIs(before, type)) return TerrainChange{before, false};
  // Built from the same head that was just judged, so the previous bytes match what the decision
  // rested on.
  map.writeWhole(terrainWrite(head, type));
  return TerrainChange{before, true};
}

}  // namespace pelmora
