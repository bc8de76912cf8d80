#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mapformat/terrain_words.hpp"

namespace pelmora {

// OpenMap: one path and nothing else, the dialogue's terrain screen for it.
enum class Action { List, ChangeTerrain, Check, Preview, OpenMap, Help, Version, UsageError };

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

// How the system's own tools take their arguments. On Windows, a path's
// parts are separated by backslashes (read here as "/"), "-?" asks for the
// help, and a switch is "/" and one letter, or "/?": "/l" is -l, "/t TYPE" or
// "/t:TYPE" is -t, in either case, and "/x" of no known letter is refused.
// Anything longer that starts with "/" ("/Maps", "/l.pud") is a path from
// the root of the current drive, as "\l" is, and after "--" nothing is a
// switch.
enum class ArgumentStyle { Unix, Windows };

// Reads the arguments after the program's name, left to right as the usual
// option rules have them: options and paths may be mixed, "--" ends the
// options, -t and --terrain take the next argument or an attached one, and
// --help or --version ends the reading where it stands.
Command parseArguments(const std::vector<std::string>& arguments,
                       ArgumentStyle style = ArgumentStyle::Unix);

}  // namespace pelmora
