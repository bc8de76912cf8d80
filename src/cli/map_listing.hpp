#pragma once

#include <string>
#include <vector>

#include "cli/shown_name.hpp"
#include "platform/file_system.hpp"
#include "platform/text_output.hpp"

namespace pelmora {

struct ListingOptions {
  RecordStyle style;
  bool recursive = false;  // folders within folders are walked too
  bool details = false;    // each map's size, player slots and description too
};

// One line on `out` for each map of `paths`: its DOS name, its terrain as
// the dialogue reports it, and its path. A folder stands for its files named
// *.pud in any case (with `recursive`, those of its folders too); no path at
// all for the working folder. Files are only ever opened for reading. A
// path that cannot be read or is no map gets a line on `err`. Returns
// whether every path was a map that could be read.
bool listMaps(const std::vector<std::string>& paths, FileSystem& files, TextOutput& out,
              TextOutput& err, const ListingOptions& options = {});

}  // namespace pelmora
