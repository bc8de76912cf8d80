#include "cli/command_line.hpp"

#include <string_view>

#include "cli/arguments.hpp"
#include "cli/map_listing.hpp"
#include "cli/terrain_batch.hpp"

namespace pelmora {

namespace {

constexpr std::string_view Version = "pelmora 1.0\n";

constexpr std::string_view Usage =
    "Usage: pelmora\n"
    "       pelmora --list [PATH...]\n"
    "       pelmora --terrain=TYPE PATH...\n"
    "       pelmora --help | --version\n";

constexpr std::string_view Help =
    "Change the terrain type of Warcraft II map files (PUD files).\n"
    "With no argument, a dialogue asks for the map and the terrain.\n"
    "\n"
    "  -l, --list            show each map's DOS name, terrain and path; a\n"
    "                        PATH that is a folder stands for its .pud files,\n"
    "                        no PATH for the current folder\n"
    "  -t, --terrain=TYPE    change each PATH to TYPE: forest, winter,\n"
    "                        wasteland or swampland, or 1 to 4 as in the\n"
    "                        dialogue's terrain list\n"
    "  -h, --help            show this help\n"
    "  -V, --version         show the version\n"
    "\n"
    "The DOS name is what to type at the dialogue's name prompt when it is\n"
    "started in the map's folder.\n"
    "\n"
    "Exit status: 0 if every PATH was done, 1 if any failed, 2 for a usage\n"
    "error.\n";

int act(const Command& command, FileSystem& files, TextOutput& out, TextOutput& err) {
  switch (command.action) {
    case Action::Help:
      out << Usage << '\n' << Help;
      return AllDone;
    case Action::Version:
      out << Version;
      return AllDone;
    case Action::List:
      return listMaps(command.paths, files, out, err) ? AllDone : SomeFailed;
    case Action::ChangeTerrain:
      return changeTerrain(command.paths, command.terrain, files, out, err) ? AllDone : SomeFailed;
    case Action::UsageError:
      break;
  }
  err << "pelmora: " << command.problem << '\n' << Usage;
  return UsageError;
}

}  // namespace

int runCommandLine(const std::vector<std::string>& arguments, FileSystem& files, TextOutput& out,
                   TextOutput& err) {
  int status = act(parseArguments(arguments), files, out, err);
  // A result that never reached its reader is no success.
  if (!out.flush() && status == AllDone) {
    err << "pelmora: write error on standard output\n";
    status = SomeFailed;
  }
  err.flush();
  return status;
}

}  // namespace pelmora
