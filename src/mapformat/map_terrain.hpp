#pragma once

#include "mapformat/map_access.hpp"

namespace pelmora {

// The terrain words of a map, read afresh; a file that is no map is refused.
TerrainWords readMapTerrain(MapAccess& map);

// How a change treats a map that needs none, or whose word it does not know.
struct ChangeRules {
  bool rewriteSame;    // a map that has the terrain already is written again
  bool refuseUnknown;  // a map whose word names no terrain is refused
};

struct TerrainChange {
  TerrainWords before;  // as read right before the write
  bool written;
};

// Changes the map to `type`. What to write is decided from the file as it
// is now, read again right before the write, never from an earlier read: a
// file replaced meanwhile is judged anew, and one that is no map any more
// is refused.
TerrainChange changeMapTerrain(MapAccess& map, TerrainType type, const ChangeRules& rules);

}  // namespace pelmora
