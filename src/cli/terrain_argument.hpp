#pragma once

#include <optional>
#include <string_view>

#include "dialogue/terrain_type.hpp"

namespace pelmora {

// The terrain that a TYPE argument names: its name in any case, or its
// number in the dialogue's terrain list, 1 to 4.
std::optional<TerrainType> terrainArgument(std::string_view type);

}  // namespace pelmora
