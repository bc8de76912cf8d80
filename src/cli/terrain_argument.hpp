#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dialogue/terrain_type.hpp"

namespace pelmora {

// The terrain that a TYPE argument names, or why it names none.
struct TerrainChoice {
  std::optional<TerrainType> type;
  std::string problem;  // for a usage error, when `type` is empty
};

// A TYPE argument: a terrain's name or any start of it that only one name
// has, in any case ("swamp", "FO"), or its number in the dialogue's terrain
// list, 1 to 4. A start that two names share names neither.
TerrainChoice terrainArgument(std::string_view type);

}  // namespace pelmora
