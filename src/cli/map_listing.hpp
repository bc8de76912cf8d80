#pragma once

#include <string>
#include <vector>

#include "cli/shown_name.hpp"
#include "platform/file_system.hpp"
#include "platform/text_output.hpp"

namespace pelmora {

// One line on `out` for each map of `paths`: its DOS name, its terrain as
// the dialogue reports it, and its path. A folder stands for its files named
// *.pud in any case; no path at all for the working folder. Files are only
// ever opened for reading. A path that cannot be read gets a line on `err`.
// Returns whether every path could be read.
bool listMaps(const std::vector<std::string>& paths, FileSystem& files, TextOutput& out,
              TextOutput& err, RecordStyle style = {});

}  // namespace pelmora
