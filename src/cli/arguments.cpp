/*
 * Turns the words of a command line into one Command: what to do, the paths to do it to, and how.
 * A single pass sorts each argument into switch, option or path, and options other than help and
 * version mostly leave marks in the reader's state. After the pass the marks are checked against
 * each other and the action is settled. Help, version and the first error end the pass early and
 * skip that settling. Paths are then dropped unless the action works on paths.
 */
#include "cli/arguments.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "cli/shown_name.hpp"
#include "cli/terrain_argument.hpp"
#include "mapfile/trimmed_path.hpp"

namespace pelmora {

namespace {

// Good for one reading: nothing resets the marks, so each command line needs a Reader of its own.
// The arguments are held by reference and must outlive it.
class Reader {
 public:
  Reader(const std::vector<std::string>& arguments, ArgumentStyle style)
      : arguments_(arguments), windows_(style == ArgumentStyle::Windows) {}

  Command read() {
    // next_ moves on before the argument is looked at, so an option that wants a separate value
    // finds it at next_ and steps over it: in "-t winter a.pud" the next turn starts at a.pud.
    for (next_ = 0; next_ < arguments_.size() && !done();) {
      const std::string& argument = arguments_[next_++];
      if (windows_ && !optionsEnded_ && isSwitch(argument)) {
        windowsSwitch(argument);
      } else if (windows_ && !optionsEnded_ && argument == "-?") {
        setFlag(Action::Help);
      } else if (optionsEnded_ || argument == "-" || argument.empty() || argument[0] != '-') {
        // A lone "-" and an empty argument count as paths, so the branches below can rely on a
        // character after the dash.
        command_.paths.push_back(trimmedAsTheSystemDoes(windows_ ? slashed(argument) : argument));
      } else if (argument == "--") {
        optionsEnded_ = true;
      } else if (argument.starts_with("--")) {
        longOption(std::string_view(argument).substr(2));
      } else {
        shortOptions(std::string_view(argument).substr(1));
      }
    }
    // With help, version or an error the action is already set, and finish() could overwrite it:
    // "-n --help" is a help, not a misplaced --dry-run.
    if (!done()) finish();
    return command_;
  }

 private:
  bool done() const { return ended_; }

  void longOption(std::string_view option) {
    const std::size_t equals = option.find('=');
    const std::string_view name = option.substr(0, equals);
    // Keeps "--list" apart from "--list=": the second has an attached value, though an empty one,
    // and is refused.
    const std::optional<std::string_view> attached =
        equals == std::string_view::npos
            ? std::nullopt
            : std::optional<std::string_view>(option.substr(equals + 1));
    if (name == "terrain") {
      if (attached) return terrain(*attached);
      if (next_ == arguments_.size()) return usage("option '--terrain' requires an argument");
      return terrain(arguments_[next_++]);
    }
    if (name == "preview") {
      // The value is optional, so it is taken only after "=": in "--preview winter" the word
      // winter is a path. Of several attached types the last one counts, and a bare --preview
      // leaves an earlier one in place.
      previewing_ = true;
      if (!attached) return;
      const TerrainChoice choice = terrainArgument(*attached);
      if (!choice.type) return usage(choice.problem);
      command_.previewAs = choice.type;
      return;
    }
    if (bool* modifier = modifierNamed(name)) {
      if (attached) return usage("option " + shownOption(name) + " doesn't allow an argument");
      *modifier = true;
      return;
    }
    const std::optional<Action> flag = flagNamed(name);
    if (!flag) return usage("unrecognized option " + shownOption(name));
    if (attached) return usage("option " + shownOption(name) + " doesn't allow an argument");
    setFlag(*flag);
  }

  // "/" and one letter, or "/?"; "/t" may have its TYPE attached after a
  // colon. A one-letter folder at the root is "\\l" or "/l/".
  static bool isSwitch(std::string_view argument) {
    if (argument.size() < 2 || argument[0] != '/') return false;
    const char letter = argument[1];
    // Unknown letters count too, so that "/x" reaches the refusal in windowsSwitch; "/1" and "/lx"
    // stay paths.
    if (argument.size() == 2) return letter == '?' || isAsciiLetter(letter);
    return (letter == 't' || letter == 'T') && argument[2] == ':';
  }

  static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

  // A switch is the short option of its letter, in either case.
  void windowsSwitch(std::string_view argument) {
    const char letter = argument[1];
    // isSwitch lets only "/t:TYPE" through at this length, so three characters are dropped:
    // "/t:fo" leaves "fo".
    if (argument.size() > 2) return terrain(argument.substr(3));
    switch (letter) {
      case '?':
      case 'h':
      case 'H':
        return setFlag(Action::Help);
      case 'v':
      case 'V':
        return shortOptions("V");
      case 'r':
      case 'R':
        return shortOptions("R");
      case 'l':
      case 'L':
      case 't':
      case 'T':
      case 'n':
      case 'N':
      case 'z':
      case 'Z': {
        // Setting bit 0x20 lowers an ASCII letter: 'L' is 0x4C and becomes 0x6C, 'l'. For 't' the
        // one-letter view has no rest, so shortOptions takes the next argument as TYPE.
        const char lower = static_cast<char>(letter | 0x20);
        return shortOptions(std::string_view(&lower, 1));
      }
      default:
        return usage("Invalid switch - " + std::string(argument));
    }
  }

  // Windows' separator, as the rest of the program reads paths.
  static std::string slashed(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }

  // Short options may share one argument ("-lV"); -t takes the rest of it
  // as its TYPE, or else the next argument.
  void shortOptions(std::string_view letters) {
    for (std::size_t i = 0; i < letters.size() && !done(); ++i) {
      const char letter = letters[i];
      if (letter == 't') {
        // "-Rtfo" sets recursive and then reads "fo" as TYPE, while "-tR" has the TYPE "R".
        if (i + 1 < letters.size()) return terrain(letters.substr(i + 1));
        if (next_ == arguments_.size()) return usage("option requires an argument -- 't'");
        return terrain(arguments_[next_++]);
      }
      if (bool* modifier = modifierLettered(letter)) {
        *modifier = true;
        continue;
      }
      const std::optional<Action> flag = flagLettered(letter);
      if (!flag) return usage("invalid option -- " + quotedText(std::string(1, letter)));
      setFlag(*flag);
    }
  }

  // An option is text from whoever typed the command, or a file name that
  // a wildcard made an option: it is shown quoted, as names are.
  static std::string shownOption(std::string_view name) {
    std::string option = "--";
    option += name;
    return quotedText(option);
  }

  // Options that change how an action is done, not which.
  bool* modifierNamed(std::string_view name) {
    if (name == "zero") return &command_.zero;
    if (name == "recursive") return &command_.recursive;
    if (name == "dry-run") return &command_.dryRun;
    if (name == "long") return &command_.details;
    if (name == "fit") return &command_.fit;
    return nullptr;
  }

  bool* modifierLettered(char letter) {
    switch (letter) {
      case 'z':
        return &command_.zero;
      case 'R':
        return &command_.recursive;
      case 'n':
        return &command_.dryRun;
      default:
        return nullptr;
    }
  }

  static std::optional<Action> flagNamed(std::string_view name) {
    if (name == "list") return Action::List;
    if (name == "check") return Action::Check;
    if (name == "help") return Action::Help;
    if (name == "version") return Action::Version;
    return std::nullopt;
  }

  static std::optional<Action> flagLettered(char letter) {
    switch (letter) {
      case 'l':
        return Action::List;
      case 'h':
        return Action::Help;
      case 'V':
        return Action::Version;
      default:
        return std::nullopt;
    }
  }

  void setFlag(Action flag) {
    // Listing and checking are only marked, because a later argument may still conflict with them
    // or ask for help; finish() decides.
    if (flag == Action::List) {
      listing_ = true;
      return;
    }
    if (flag == Action::Check) {
      checking_ = true;
      return;
    }
    command_.action = flag;
    ended_ = true;
  }

  void terrain(std::string_view type) {
    const TerrainChoice choice = terrainArgument(type);
    if (!choice.type) return usage(choice.problem);
    // Only a differing second terrain is refused: "-t winter -t winter" passes, "-t winter -t
    // swamp" does not.
    const std::optional<TerrainType> chosen = choice.type;
    // A write command that names two terrains asks for nothing clear.
    if (terrain_ && *terrain_ != *chosen) return usage("two different terrain types given");
    terrain_ = chosen;
  }

  void usage(std::string problem) {
    command_.action = Action::UsageError;
    command_.problem = std::move(problem);
    ended_ = true;
  }

  void finish() {
    // All six pairs of --list, --terrain, --check and --preview are refused here, so at most one
    // is left for the choice further down, and the order of that choice does not matter.
    if (listing_ && terrain_) return usage("--list and --terrain cannot be used together");
    if (checking_ && listing_) return usage("--list and --check cannot be used together");
    if (checking_ && terrain_) return usage("--terrain and --check cannot be used together");
    if (previewing_ && listing_) return usage("--list and --preview cannot be used together");
    if (previewing_ && terrain_) return usage("--terrain and --preview cannot be used together");
    if (previewing_ && checking_) return usage("--check and --preview cannot be used together");
    if (previewing_ && command_.zero) return usage("--zero and --preview cannot be used together");
    // A modifier without its action is refused before bare() is reached: "-n a.pud" must not open
    // the dialogue.
    if (command_.dryRun && !terrain_) return usage("--dry-run goes with --terrain");
    if (command_.details && !listing_) return usage("--long goes with --list");
    if (command_.fit && !terrain_) return usage("--fit goes with --terrain");
    // Only a listing may go without paths; the other three actions insist on at least one.
    if (listing_) {
      command_.action = Action::List;
      return;
    }
    if (previewing_) {
      if (command_.paths.empty()) return usage("no map file given to --preview");
      command_.action = Action::Preview;
      return;
    }
    if (checking_) {
      if (command_.paths.empty()) return usage("no map file given to --check");
      command_.action = Action::Check;
      return;
    }
    if (!terrain_) return bare();
    if (command_.paths.empty()) return usage("no map file given to --terrain");
    command_.action = Action::ChangeTerrain;
    command_.terrain = *terrain_;
  }

  // Paths alone: one is a map to open in the dialogue. Several are refused
  // rather than taken in turn: a terrain screen for each, one after the
  // other, would leave the user unsure which map the screen is on.
  void bare() {
    // Only these two are left to look at, since finish() has already refused --dry-run, --long and
    // --fit without their action. So "-R a.pud" asks for an action instead of opening the map.
    const bool modified = command_.recursive || command_.zero;
    if (command_.paths.empty() || modified) {
      return usage("no action given: use --list, --terrain=TYPE, --check or --preview");
    }
    if (command_.paths.size() > 1) {
      return usage("more than one map given: use --terrain=TYPE to change many");
    }
    command_.action = Action::OpenMap;
  }

  const std::vector<std::string>& arguments_;
  const bool windows_;
  std::size_t next_ = 0;
  bool optionsEnded_ = false;
  bool ended_ = false;
  bool listing_ = false;
  bool checking_ = false;
  bool previewing_ = false;
  // Kept apart from command_.terrain, whose default is a real terrain and cannot tell that none
  // was given.
  std::optional<TerrainType> terrain_;
  Command command_;
};

}  // namespace

Command parseArguments(const std::vector<std::string>& arguments, ArgumentStyle style) {
  Command command = Reader(arguments, style).read();
  // A usage error or a help is no request to act on any path.
  if (command.action != Action::List && command.action != Action::ChangeTerrain &&
      command.action != Action::Check && command.action != Action::OpenMap &&
      command.action != Action::Preview) {
    command.paths.clear();
  }
  return command;
}

}  // namespace pelmora
