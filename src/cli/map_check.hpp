#pragma once

#include <string>
#include <vector>

#include "cli/shown_name.hpp"
#include "platform/file_system.hpp"
#include "platform/text_output.hpp"

namespace pelmora {

struct CheckOptions {
  RecordStyle style;
  bool recursive = false;  // folders within folders are walked too
};

// Checks every map of `paths`, a folder standing for its maps as in the
// listing, and only ever reads. Each problem of a map gets one line on
// `out`, "PATH: problem"; a sound map gets none. Each path that is no map or
// cannot be read gets a line on `err`, and the check ends with one line on
// `err` that counts the maps checked and those with problems. Returns
// whether every path was a map, and sound.
bool checkMaps(const std::vector<std::string>& paths, FileSystem& files, TextOutput& out,
               TextOutput& err, const CheckOptions& options = {});

}  // namespace pelmora
