#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mapformat/terrain_words.hpp"

namespace pelmora {

enum class Action { List, ChangeTerrain, Check, Preview, Help, Version, UsageError };

// What the command line asks for.
struct Command {
  Action action = Action::UsageError;
  TerrainType terrain = TerrainType::Forest;  // for Action::ChangeTerrain
  std::vector<std::string> paths;             // host paths, in the order given
  bool zero = false;                          // records end in NUL, names as they are
  bool recursive = false;                     // folders within folders too
  bool dryRun = false;                        // --terrain tells, writes nothing
  bool fit = false;                           // --terrain fits the cells too
  bool details = false;                       // --list shows size, players, description
  std::optional<TerrainType> previewAs;       // --preview=TYPE draws the maps as TYPE
  std::string problem;                        // for Action::UsageError
};

// Reads the arguments after the program's name, left to right as the usual
// option rules have them: options and paths may be mixed, "--" ends the
// options, -t and --terrain take the next argument or an attached one, and
// --help or --version ends the reading where it stands.
Command parseArguments(const std::vector<std::string>& arguments);

}  // namespace pelmora
