#pragma once

#include <string>
#include <vector>

#include "cli/shown_name.hpp"
#include "dialogue/terrain_type.hpp"
#include "platform/file_system.hpp"
#include "platform/text_output.hpp"

namespace pelmora {

// Changes every map of `paths` to `type`, in order, writing the same bytes
// as the dialogue's choice of that type. Each map changed gets a line on
// `out`; each path refused or failed is left as it was and gets a line on
// `err`. Returns whether every path was changed.
bool changeTerrain(const std::vector<std::string>& paths, TerrainType type, FileSystem& files,
                   TextOutput& out, TextOutput& err, RecordStyle style = {});

}  // namespace pelmora
