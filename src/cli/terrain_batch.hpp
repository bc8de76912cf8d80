#pragma once

#include <string>
#include <vector>

#include "cli/shown_name.hpp"
#include "mapformat/terrain_words.hpp"
#include "platform/file_system.hpp"
#include "platform/text_output.hpp"

namespace pelmora {

struct ChangeOptions {
  RecordStyle style;
  bool recursive = false;  // folders within folders are walked too
  bool dryRun = false;     // tells what would change and writes nothing
  bool fit = false;        // cells whose code the terrain lacks get one of their class it has
};

// Changes every map of `paths` to `type`, in order, writing the same bytes
// as the dialogue's choice of that type. A folder stands for its maps, as
// in the listing. Each map changed (or left, having the terrain already)
// gets a line on `out`; each path refused or failed is left as it was and
// gets a line on `err`; more than one map ends with a line on `err` that
// counts them. Returns whether every path was done.
bool changeTerrain(const std::vector<std::string>& paths, TerrainType type, FileSystem& files,
                   TextOutput& out, TextOutput& err, const ChangeOptions& options = {});

}  // namespace pelmora
