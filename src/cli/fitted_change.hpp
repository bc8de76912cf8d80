#pragma once

#include <cstdint>

#include "cli/host_file.hpp"
#include "mapformat/map_terrain.hpp"

namespace pelmora {

struct FittedChange {
  TerrainChange change;
  std::uint32_t fitted = 0;   // cells given a code of their class that the terrain has
  std::uint32_t lacking = 0;  // cells the terrain still has no tile for: codes no terrain has
};

// Changes the map open as `file` to `type` as a command does, and gives
// every cell whose code the terrain's tile set lacks a code of the same
// solid class that it has. The map is read whole, and everything is decided
// from that one reading. A map that needs no fitting gets the terrain change
// alone, in one positioned write, as without fitting; one that does is
// written whole beside it and put in its place, its every other byte as it
// was. With `dryRun`, nothing is written.
FittedChange fitMapTerrain(HostFile& file, TerrainType type, const ChangeRules& rules, bool dryRun);

}  // namespace pelmora
