#pragma once

#include <cstdint>
#include <vector>

#include "mapformat/map_access.hpp"

namespace pelmora {

// What can make a map unsound: something that the game cannot show or
// read the way its maker meant.
enum class Unsound {
  CellsInNoTerrain,   // cells whose tile code no terrain's set holds
  CellsTerrainLacks,  // cells whose code the map's own terrain lacks (others have it)
  LengthPastEnd,      // a section's length runs past the end of the file
  SizesDisagree,      // MTXM does not hold one word per cell of DIM
  NoSize,             // no DIM section, or one whose length is not 4
  NoCells,            // no MTXM section
  TooManyCells,       // more cells than MaxCellsRead: they are not checked
  UnknownWord,        // the terrain word names none of the four terrains
  WordsDisagree,      // the ERA word is not what the ERAX word beside it asks
};

struct MapProblem {
  Unsound what;
  std::uint32_t cells = 0;  // for the two counts of cells
  TerrainWords words{};     // the map's words, for the two about words
};

// The problems of a map, in the order above; none for a sound map. A file
// that is no map is refused as no map. Each section is walked by the length
// the map gives, bounded as every walk is.
//
// Beside an ERAX word, the ERA word is what versions of the game without the
// expansion read. For a swamp map (ERAX 3) it must be Wasteland (2), the
// closest terrain they show, as the game's own editor writes it, or
// Swampland itself; beside any other ERAX word it must be the same word.
std::vector<MapProblem> problemsOf(MapAccess& map);

}  // namespace pelmora
