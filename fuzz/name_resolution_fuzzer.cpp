// File-name resolution on any typed bytes against any drive table, the 8.3
// folding of any host name, the DOS names of any folder, and a working
// folder named without its parents' listings against the same one with them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "failure/run_time_failure.hpp"
#include "fuzz_check.hpp"
#include "mapfile/dos_names.hpp"
#include "mapfile/host_match.hpp"
#include "mapfile/name_rules.hpp"
#include "mapfile/open_target.hpp"
#include "support/fake_platform.hpp"

namespace {

using namespace pelmora;

constexpr std::size_t NamePart = 8;
constexpr std::size_t Extension = 3;

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

bool hasLowerCase(std::string_view s) {
  for (char c : s) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

// The input is lines: the typed name, then the current drive's letter, then
// one line per drive: its letter alone when its current directory cannot be
// told, else its letter, one byte (say '=') and the directory.
struct Case {
  std::string typed;
  DriveTable drives;
};

Case caseFrom(std::string_view input) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = input.find('\n', start);
    lines.push_back(input.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  Case c{std::string(lines[0]), DriveTable{}};
  c.drives.currentDrive = lines.size() > 1 && !lines[1].empty() ? lines[1][0] : 'C';
  for (std::size_t i = 2; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    Drive drive;
    if (lines[i].size() > 1) drive.currentDirectory = std::string(lines[i].substr(2));
    c.drives.drives[lines[i][0]] = drive;
  }
  return c;
}

// A directory in the form that resolution itself produces: its components as
// a typed name would leave them, no separator at either end.
bool isResolvedDirectory(const std::string& directory, char drive, const DriveTable& drives) {
  if (directory.empty()) return true;
  if (isSeparator(directory.front()) || isSeparator(directory.back())) return false;
  try {
    const ResolvedName again = resolveName(std::string{drive, ':', '\\'} + directory, drives);
    return !again.device && again.text == std::string{drive, ':', '\\'} + directory;
  } catch (const RunTimeFailure&) {
    return false;
  }
}

// Every component of a resolved path has at most 8 characters, then at most
// a dot and 3 more, none of them refused or a wildcard, no letter a to z.
void checkComponents(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !isSeparator(path[i])) continue;
    const std::string_view component = path.substr(start, i - start);
    start = i + 1;
    FUZZ_CHECK(component != "." && component != "..");
    FUZZ_CHECK(component.find_first_of("\"+,:;<=>[]|*?") == std::string_view::npos);
    FUZZ_CHECK(!hasLowerCase(component));
    const std::size_t dot = component.find('.');
    if (dot == std::string_view::npos) {
      FUZZ_CHECK(component.size() <= NamePart);
    } else {
      FUZZ_CHECK(dot <= NamePart);
      FUZZ_CHECK(component.size() - dot - 1 <= Extension);
      FUZZ_CHECK(component.find('.', dot + 1) == std::string_view::npos);
    }
  }
}

// What a resolved name carries is what its text spells: the drive, then the
// component after each separator. A name that began at the current
// directory tells how many of its components are the directory's: never the
// last one, which was typed or is empty.
void checkCarriedParts(const ResolvedName& name, bool absolute) {
  FUZZ_CHECK(name.drive == name.text[0]);
  std::vector<std::string> spelled;
  for (std::size_t i = 2; i < name.text.size(); ++i) {
    if (isSeparator(name.text[i])) {
      spelled.emplace_back();
    } else {
      spelled.back() += name.text[i];
    }
  }
  FUZZ_CHECK(name.components == spelled);
  FUZZ_CHECK(name.directoryComponents.has_value() == !absolute);
  if (name.directoryComponents) FUZZ_CHECK(*name.directoryComponents < name.components.size());
}

void checkResolution(std::string_view typed, const DriveTable& drives) {
  ResolvedName name;
  try {
    name = resolveName(typed, drives);
  } catch (const RunTimeFailure& failure) {
    FUZZ_CHECK(failure.kind() == FailureKind::BadFileName ||
               failure.kind() == FailureKind::DeviceUnavailable);
    return;
  }
  if (name.device) {
    FUZZ_CHECK(name.text == typed && typed.size() >= 5 && typed[4] == ':');
    FUZZ_CHECK(name.components.empty() && !name.directoryComponents);
    return;
  }
  const std::string& text = name.text;
  FUZZ_CHECK(text.size() >= 3 && text.size() <= MaxResolvedNameLength);
  FUZZ_CHECK(text[1] == ':' && isSeparator(text[2]));
  const char drive = text[0];
  const bool typedDrive = typed.size() >= 2 && typed[1] == ':';
  FUZZ_CHECK(drive == (typedDrive ? upperCased(typed[0]) : drives.currentDrive));
  FUZZ_CHECK(drives.drives.count(drive) == 1);

  // A current directory of any other form is taken as it is; only names
  // built from resolved parts can be held to the rules of one.
  const std::string_view path = typed.substr(typedDrive ? 2 : 0);
  const bool absolute = !path.empty() && isSeparator(path.front());
  checkCarriedParts(name, absolute);
  const auto& directory = drives.drives.at(drive).currentDirectory;
  if (!absolute && !isResolvedDirectory(*directory, drive, drives)) return;
  checkComponents(std::string_view(text).substr(3));
  // A resolved name resolves to itself.
  if (upperCased(drive) == drive) {
    const ResolvedName again = resolveName(text, drives);
    FUZZ_CHECK(!again.device && again.text == text);
  }
}

void checkFolding(std::string_view name) {
  const auto folded = foldedHostName(name);
  if (!folded) return;
  FUZZ_CHECK(!folded->starts_with('.'));
  FUZZ_CHECK(!hasLowerCase(*folded));
  FUZZ_CHECK(folded->size() <= name.size() + 1);
  // A folded name is in 8.3 form already.
  FUZZ_CHECK(foldedHostName(*folded) == folded);
}

// One folder, the root, that holds the given entries and nothing else.
class OneFolder : public testing::UnusedFileSystem {
 public:
  explicit OneFolder(const std::set<std::string>& names) : names_(names) {}
  bool entryExists(const std::string& path) override {
    return path.starts_with('/') && names_.count(path.substr(1)) == 1;
  }
  DirectoryListing listDirectory(const std::string& path) override {
    if (path != "/") return {SysError::PathNotFound, {}, 0, {}};
    return {SysError::None, {names_.begin(), names_.end()}, 0, {}};
  }

 private:
  const std::set<std::string>& names_;
};

// A name that a folder could hold: no separator, no NUL, not "." or "..".
bool isHostName(const std::string& name) {
  return name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// Whatever else the folder holds, each entry's DOS name finds that entry.
void checkDosNamesFindTheirEntries(const std::set<std::string>& entries) {
  std::set<std::string> names;
  for (const std::string& name : entries) {
    if (isHostName(name)) names.insert(name);
  }
  OneFolder folder(names);
  for (const DosNamedEntry& entry : dosNamesOf({names.begin(), names.end()})) {
    FUZZ_CHECK(findHostPath({&entry.dosName, 1}, "/", folder) == "/" + entry.hostName);
  }
}

// Every entry of a folder gets a DOS name of its own, and each of them can be
// typed: it resolves to itself.
void checkDosNames(std::string_view input) {
  std::set<std::string> entries;
  for (std::size_t start = 0; start <= input.size();) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    if (end > start) entries.insert(std::string(input.substr(start, end - start)));
    start = end + 1;
  }
  DriveTable root;
  root.drives['C'] = Drive{std::string()};
  std::set<std::string> seen;
  for (const DosNamedEntry& entry : dosNamesOf({entries.begin(), entries.end()})) {
    FUZZ_CHECK(seen.insert(entry.dosName).second);
    const std::string typed = "C:\\" + entry.dosName;
    try {
      const ResolvedName name = resolveName(typed, root);
      FUZZ_CHECK(!name.device && name.text == typed);
    } catch (const RunTimeFailure&) {
      FUZZ_CHECK(!"a DOS name that cannot be typed");
    }
  }
  checkDosNamesFindTheirEntries(entries);
}

// A working folder and what each folder on its way holds. Of the input's
// lines after the typed name, "+NAME" goes one folder down into NAME, "!"
// makes the folder we are in one that cannot be listed, and any other line
// is one more entry of it.
class FolderTree : public testing::UnusedFileSystem {
 public:
  explicit FolderTree(const std::vector<std::string>& lines) {
    std::string here = "/";
    for (const std::string& line : lines) {
      if (line == "!") {
        refused_.insert(here);
      } else if (line.starts_with('+') && isHostName(line.substr(1)) && line.size() > 1) {
        holds_[here].insert(line.substr(1));
        here = here == "/" ? "/" + line.substr(1) : here + "/" + line.substr(1);
      } else if (isHostName(line) && !line.empty()) {
        holds_[here].insert(line);
      }
    }
    working_ = here;
  }
  HostDrives drives() override { return HostDrives{'C', {HostDrive{'C', "/", working_}}}; }
  bool entryExists(const std::string& path) override {
    const std::size_t slash = path.find_last_of('/');
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    const auto found = holds_.find(parent);
    return found != holds_.end() && found->second.count(path.substr(slash + 1)) == 1;
  }
  DirectoryListing listDirectory(const std::string& path) override {
    if (refused_.count(path) == 1) return {SysError::AccessDenied, {}, 0, {}};
    const auto found = holds_.find(path);
    if (found == holds_.end()) return {SysError::None, {}, 0, {}};
    return {SysError::None, {found->second.begin(), found->second.end()}, 0, {}};
  }

 private:
  std::string working_;
  std::map<std::string, std::set<std::string>> holds_;
  std::set<std::string> refused_;
};

std::string outcomeOf(const std::function<OpenTarget()>& resolve) {
  try {
    return resolve().hostPath;
  } catch (const RunTimeFailure& failure) {
    return "failure " + std::to_string(static_cast<int>(failure.kind()));
  }
}

// Whatever the folders above hold, and whether they may be listed, a typed
// name opens or is refused as it would be with every parent listed.
void checkUnlistedParents(std::string_view input) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= input.size();) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    lines.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  if (lines.front().empty()) return;
  FolderTree tree({lines.begin() + 1, lines.end()});
  const std::string typed = lines.front();
  FUZZ_CHECK(outcomeOf([&] { return resolveOpenTarget(typed, tree); }) ==
             outcomeOf([&] { return resolveOpenTargetIn(typed, hostDrives(tree), tree); }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [typed, drives] =
      caseFrom(std::string_view(reinterpret_cast<const char*>(data), size));
  checkFolding(typed);
  checkDosNames(std::string_view(reinterpret_cast<const char*>(data), size));
  checkUnlistedParents(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& [letter, drive] : drives.drives) {
    if (drive.currentDirectory) checkFolding(*drive.currentDirectory);
  }
  if (typed.empty()) return 0;  // the file service refuses an empty name first
  checkResolution(typed, drives);
  return 0;
}
