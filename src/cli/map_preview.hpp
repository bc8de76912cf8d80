#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/shown_name.hpp"
#include "mapformat/terrain_words.hpp"
#include "platform/file_system.hpp"
#include "platform/output_terminal.hpp"
#include "platform/text_output.hpp"

namespace pelmora {

struct PreviewOptions {
  RecordStyle style;
  bool recursive = false;
  std::optional<TerrainType> drawnAs;  // the terrain to draw the maps as
  OutputTerminal output;               // where the pictures go
};

// Draws every map of `paths` (a folder standing for its maps, as in the
// listing) on `out`, one picture after another, each followed by its
// caption: the path, the terrain (and the one it is drawn as) and the
// size. Only ever reads, and takes no hold. Each path that is no map or
// cannot be read gets a line on `err`. Returns whether every path was
// drawn.
bool previewMaps(const std::vector<std::string>& paths, FileSystem& files, TextOutput& out,
                 TextOutput& err, const PreviewOptions& options);

}  // namespace pelmora
