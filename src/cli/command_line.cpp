/*
 * Runs the command-line forms from arguments to exit status. The arguments become a Command, and
 * act() sends it to the form it names, along with the record style and the host's conventions.
 * Forms that take paths first have patterns expanded where the host leaves that to the program.
 * Once the form is done its results are flushed, and a failure there can still turn a success into
 * a failure. A lone map meant for the dialogue is found by a separate function, to be asked before
 * the run.
 */
#include "cli/command_line.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "cli/arguments.hpp"
#include "cli/map_check.hpp"
#include "cli/map_listing.hpp"
#include "cli/map_preview.hpp"
#include "cli/reader_gone.hpp"
#include "cli/shown_name.hpp"
#include "cli/terrain_batch.hpp"
#include "cli/wildcard_paths.hpp"

namespace pelmora {

namespace {

constexpr std::string_view Version = "pelmora 1.0\n";

// Printed at the head of the Unix help and, on the error output, after each usage error, so it has
// to make sense alone.
constexpr std::string_view Usage =
    "Usage: pelmora\n"
    "       pelmora MAP\n"
    "       pelmora --list [-R] [--long] [--zero] [PATH...]\n"
    "       pelmora --terrain=TYPE [-R] [--fit] [--dry-run] [--zero] PATH...\n"
    "       pelmora --check [-R] [--zero] PATH...\n"
    "       pelmora --preview[=TYPE] [-R] PATH...\n"
    "       pelmora --help | --version\n";

// The options, letters and exit statuses told here repeat what Reader in arguments.cpp accepts and
// what the constants in command_line.hpp say. A change there has to be made here too, and in
// WindowsHelp where it is mentioned.
constexpr std::string_view Help =
    "Change the terrain type of Warcraft II map files (PUD files).\n"
    "With no argument, a dialogue asks for the map and the terrain.\n"
    "\n"
    "  -l, --list            show each map's DOS name, terrain and path; a\n"
    "                        PATH that is a folder stands for its .pud files,\n"
    "                        no PATH for the current folder\n"
    "  -t, --terrain=TYPE    change each map to TYPE: forest, winter,\n"
    "                        wasteland or swampland, or any unique start of\n"
    "                        one in any case (swamp, fo), or 1 to 4 as in\n"
    "                        the dialogue's terrain list; a folder stands\n"
    "                        for its maps, as in --list\n"
    "      --check           tell each map's problems, one line each: cells\n"
    "                        whose tile no terrain or not the map's own\n"
    "                        terrain has, a damaged section table, an ERA\n"
    "                        word that disagrees with the ERAX word; a sound\n"
    "                        map gets no line\n"
    "      --preview[=TYPE]  draw each map in the terminal, in its own terrain\n"
    "                        or as TYPE would draw it, the cells whose tile\n"
    "                        TYPE lacks marked; then a line with its path,\n"
    "                        terrain and size. Text where NO_COLOR is set,\n"
    "                        TERM is dumb or the output is no terminal\n"
    "  -R, --recursive       walk the folders within each folder too\n"
    "      --long            with --list: each map's size, player slots, the\n"
    "                        terrains whose tiles it fits (1234, -23-; ----\n"
    "                        for a tile that no terrain has) and description\n"
    "                        too, before its path (? where the map does not\n"
    "                        tell)\n"
    "      --fit             with --terrain: give each cell whose tile TYPE\n"
    "                        lacks a tile of the same kind that TYPE has, so\n"
    "                        that the map is whole in its new terrain\n"
    "  -n, --dry-run         tell what --terrain would change; write nothing\n"
    "  -z, --zero            end each line of output with NUL, not newline,\n"
    "                        and show names as they are\n"
    "  -h, --help            show this help\n"
    "  -V, --version         show the version\n"
    "\n"
    "The DOS name is what to type at the dialogue's name prompt when it is\n"
    "started in the map's folder; ? where it cannot be told, in a folder\n"
    "that may not be listed. A name holding control characters or\n"
    "bytes that are no UTF-8 is shown quoted, as a shell takes it back\n"
    "('z'$'\\r''.pud'); error lines always show names so. Given more than\n"
    "one map, --terrain ends with a count of them on standard error.\n"
    "\n"
    "Exit status: 0 if every PATH was done, 1 if any failed (a file that is\n"
    "no map, a folder without maps) or, for --check, a map has a problem,\n"
    "2 for a usage error.\n"
    "\n"
    "Examples:\n"
    "  pelmora -l maps                 list the maps in the folder maps\n"
    "  pelmora -t swamp -R -n pack     tell what making every map of a pack\n"
    "                                  Swampland would change; write nothing\n"
    "  pelmora -t winter *.pud         make every map here Winter\n";

// The help as a Command Prompt user reads it: one screen of a console
// window, in the system's words, with the guide's lines after it.
constexpr std::string_view WindowsHelp =
    "Changes the terrain type of Warcraft II maps (.pud files). With no\n"
    "argument, a dialogue asks for the map and the terrain.\n"
    "\n"
    "PELMORA -l [-R] [--long] [path ...]   list maps: DOS name, terrain, path\n"
    "PELMORA -t type [-R] [-n] [--fit] path ...   change maps to a terrain\n"
    "PELMORA --check [-R] path ...         tell what is wrong in each map\n"
    "\n"
    "  path     a map, or a folder for its .pud files: Maps, C:\\Games\\Maps,\n"
    "           ..\\Maps\\*.pud (* and ? as in dir); none for this folder\n"
    "  type     forest, winter, wasteland, swampland, a start of one, or 1-4\n"
    "  -R       the folders below too, as dir /s\n"
    "  --long   with -l: size, players, terrains that fit, description\n"
    "  -n       with -t: tell what would change, change nothing\n"
    "  --fit    with -t: give cells the new terrain's tiles where it lacks them\n"
    "  /l /t /r /n /?   are -l -t -R -n -?; a longer word that starts with /\n"
    "           is a path: write \\x for a folder x at the root\n"
    "\n"
    "  PELMORA -l                  list the maps in this folder\n"
    "  PELMORA -t winter -R Maps   make every map in Maps and below Winter\n"
    "Exit code 0: all done, 1: a map failed or has a problem, 2: usage error.\n";

// Where the rest is told.
std::string moreHelp(const HostConventions& host) {
  // Both forms start with a newline: the Unix help shows it as a blank line, and the Windows help
  // cuts off exactly that one character.
  std::string more = host.manualPage
                         ? "\nMore in the manual page, pelmora(1), and in PELMORA.TXT,\n"
                         : "\nMore in PELMORA.TXT,\n";
  more += "the guide to the dialogue's error message";
  // guidePath may be unset, and calling an empty std::function throws. An unset one and an empty
  // answer both end the sentence without a path.
  const std::string guide = host.guidePath ? host.guidePath() : std::string();
  if (!guide.empty()) more += ":\n  " + shownName(guide);
  return more + "\n";
}

// The paths to act on; patterns expanded where the system wants it. None
// left of paths that were all patterns matching nothing: a listing of the
// working folder, or a usage error, would answer some other question.
std::optional<std::vector<std::string>> pathsToDo(const Command& command, FileSystem& files,
                                                  TextOutput& err, const RecordStyle& style,
                                                  const HostConventions& host, bool& allMatched) {
  // Without expansion the paths go on as parsed, and allMatched keeps the caller's value.
  if (!host.expandWildcards) return command.paths;
  std::vector<std::string> paths =
      expandWildcards(command.paths, files, err, style, allMatched, command.recursive);
  // An empty list with allMatched still true, as for a plain "-l", goes on to the form. When paths
  // are left but allMatched is false, they are still worked on, and act() turns the flag into a
  // failure.
  if (paths.empty() && !allMatched) return std::nullopt;
  return paths;
}

// Each form returns from its own case; only what is no form falls out of the switch to the usage
// error at the end.
int act(const Command& command, FileSystem& files, TextOutput& out, TextOutput& err,
        const HostConventions& host) {
  const RecordStyle style{command.zero, host.separator};
  // Starts true because pathsToDo leaves it untouched when nothing is to be expanded; a false
  // start would fail every such run.
  bool allMatched = true;
  switch (command.action) {
    case Action::Help:
      if (host.arguments == ArgumentStyle::Windows) {
        out << WindowsHelp << moreHelp(host).substr(1);
      } else {
        out << Usage << '\n' << Help << moreHelp(host);
      }
      return AllDone;
    case Action::Version:
      out << Version;
      return AllDone;
    case Action::List: {
      const auto paths = pathsToDo(command, files, err, style, host, allMatched);
      const ListingOptions options{style, command.recursive, command.details};
      // && binds tighter than ?:, so all three must hold for AllDone. allMatched has to come last:
      // in front, a false one would skip the listing of the paths that are left.
      return paths && listMaps(*paths, files, out, err, options) && allMatched ? AllDone
                                                                               : SomeFailed;
    }
    case Action::ChangeTerrain: {
      const auto paths = pathsToDo(command, files, err, style, host, allMatched);
      const ChangeOptions options{style, command.recursive, command.dryRun, command.fit};
      // The same order matters more here: if allMatched came back false with paths left over,
      // their maps are still changed and the status is 1.
      return paths && changeTerrain(*paths, command.terrain, files, out, err, options) && allMatched
                 ? AllDone
                 : SomeFailed;
    }
    case Action::Check: {
      const auto paths = pathsToDo(command, files, err, style, host, allMatched);
      const CheckOptions options{style, command.recursive};
      return paths && checkMaps(*paths, files, out, err, options) && allMatched ? AllDone
                                                                                : SomeFailed;
    }
    case Action::Preview: {
      const auto paths = pathsToDo(command, files, err, style, host, allMatched);
      // The one form that is given host.output, since its pictures depend on the terminal they are
      // drawn in.
      const PreviewOptions options{style, command.recursive, command.previewAs, host.output};
      return paths && previewMaps(*paths, files, out, err, options) && allMatched ? AllDone
                                                                                  : SomeFailed;
    }
    case Action::OpenMap:
      // Taken by the dialogue before the command line is run (mapToOpen).
    case Action::UsageError:
      break;
  }
  // Goes to err, so a script that reads the results from out gets nothing instead of a usage text.
  err << "pelmora: " << command.problem << '\n' << Usage;
  return UsageError;
}

}  // namespace

// Parses on its own, so style has to be the one runCommandLine gets in host.arguments: on Windows
// "/l" is a switch, while read as Unix it would be a path to open.
std::optional<std::string> mapToOpen(const std::vector<std::string>& arguments,
                                     ArgumentStyle style) {
  const Command command = parseArguments(arguments, style);
  if (command.action != Action::OpenMap) return std::nullopt;
  // front() has an element here, because bare() sets OpenMap only with exactly one path.
  return command.paths.front();
}

int runCommandLine(const std::vector<std::string>& arguments, FileSystem& files, TextOutput& out,
                   TextOutput& err, const HostConventions& host) {
  const Command command = parseArguments(arguments, host.arguments);
  int status = AllDone;
  try {
    status = act(command, files, out, err, host);
  } catch (const ReaderGone&) {
    // Leaves at once, past the flush and the write error below, as nobody is there to read the
    // results.
    return ReaderHasGone;
  }
  // A result that never reached its reader is no success, whatever else
  // failed: the paths' own complaints do not tell it.
  if (!out.flush()) {
    // A run of --terrain may have changed maps whether or not anyone reads the results, so it goes
    // on to the write error and a status of 1 instead of ending like a closed pipe.
    if (out.readerGone() && command.action != Action::ChangeTerrain) return ReaderHasGone;
    const std::string why = files.errorText(out.failureCode());
    err << "pelmora: write error" << (why.empty() ? "" : ": " + why) << "\n";
    // Only a 0 is raised to 1; a usage error keeps its 2.
    if (status == AllDone) status = SomeFailed;
  }
  // Comes after the write-error line so that this line goes out too.
  err.flush();
  return status;
}

}  // namespace pelmora
