#include "mapfile/open_target.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "failure/run_time_failure.hpp"
#include "mapfile/code_page_text.hpp"
#include "mapfile/dos_names.hpp"
#include "mapfile/host_match.hpp"
#include "platform/ascii.hpp"

namespace pelmora {

namespace {

// The components of a host path below a drive's root ("/home/ann" under "/"
// is "home", "ann"; "D:/Games" under "D:/" is "Games").
std::vector<std::string> hostComponentsOf(const std::string& path, const std::string& root) {
  std::vector<std::string> components;
  std::size_t start = root.size();
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

// A folder's name where its parent may not be listed: upper-cased, in the
// code page, with nothing that would split or break it.
std::string unlistedDosName(const std::string& name) {
  std::string upper;
  for (char c : cp437Spelling(name, '_')) upper += c == '\\' ? '_' : upperCased(c);
  return upper;
}

// The name a folder has among its parent's entries. Only a name that is no
// 8.3 name needs the parent listed.
std::string dosNameIn(const std::string& parent, const std::string& name, FileSystem& files) {
  if (std::optional<std::string> own = ownDosName(name)) return *own;
  const DirectoryListing listing = files.listDirectory(parent);
  if (listing.error == SysError::None) {
    for (DosNamedEntry& entry : dosNamesOf(listing.names)) {
      if (entry.hostName == name) return std::move(entry.dosName);
    }
  }
  return unlistedDosName(name);
}

// A drive's current folder in DOS names: "/home/ann/Warcraft II" under the
// root "/" is "HOME\ANN\WARCRA~1". It cannot be told when the system gives
// no path under the drive's root.
std::optional<std::string> dosDirectory(const HostDrive& drive, FileSystem& files) {
  const std::string& host = drive.currentFolder;
  if (drive.root.empty() || !host.starts_with(drive.root)) return std::nullopt;
  std::string directory;
  std::string parent = drive.root;
  for (const std::string& component : hostComponentsOf(host, drive.root)) {
    if (!directory.empty()) directory += '\\';
    directory += dosNameIn(parent, component, files);
    parent = joinedHostPath(parent, component);
  }
  return directory;
}

// Whether the name begins at the current directory: no separator after the
// drive. Only such a name needs the directory's DOS names.
bool startsInCurrentDirectory(std::string_view typed) {
  if (typed.size() >= 2 && typed[1] == ':') typed.remove_prefix(2);
  return typed.empty() || (typed.front() != '\\' && typed.front() != '/');
}

// The drive that a typed name names: its own, or the current one.
char typedDrive(std::string_view typed, char current) {
  if (typed.size() >= 2 && typed[1] == ':') return upperCased(typed[0]);
  return current;
}

// The first `count` components of the drive's current folder: its real
// ancestor, which is where ".." leads.
std::string hostAncestor(const HostDrive& drive, std::size_t count) {
  std::string ancestor = drive.root;
  const std::vector<std::string> components = hostComponentsOf(drive.currentFolder, drive.root);
  for (std::size_t i = 0; i < count && i < components.size(); ++i) {
    ancestor = joinedHostPath(ancestor, components[i]);
  }
  return ancestor;
}

// What follows the first `count` components of a resolved name that began
// at the current directory ("C:\HOME\ANN\X.PUD" after 2 is "X.PUD").
std::string_view afterComponents(std::string_view text, std::size_t count) {
  std::string_view path = text.substr(3);  // "C:\"
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t separator = path.find_first_of("\\/");
    path = separator == std::string_view::npos ? std::string_view() : path.substr(separator + 1);
  }
  return path;
}

// The drive table, with the current folder in DOS names of the drives that
// `wanted` accepts; the others' are left untold.
template <typename Wanted>
DriveTable driveTableOf(const HostDrives& host, FileSystem& files, Wanted wanted) {
  DriveTable table;
  table.currentDrive = host.current;
  for (const HostDrive& drive : host.drives) {
    table.drives[drive.letter] =
        Drive{wanted(drive.letter) ? dosDirectory(drive, files) : std::nullopt};
  }
  return table;
}

// A current folder as far as it is told without listing a parent: its DOS
// name where that is its own 8.3 form; else, spelled by its first alias, and
// as short and as long as its DOS name can be, whatever the parent holds,
// or as its spelling where the parent cannot be listed.
struct DirectoryBounds {
  std::string likely;
  std::string shortest;
  std::string longest;
};

// Only the lengths of the shortest and longest forms count: resolution
// takes the current folder as it is, and looks nothing up in it.
std::optional<DirectoryBounds> directoryBounds(const HostDrive& drive) {
  const std::string& host = drive.currentFolder;
  if (drive.root.empty() || !host.starts_with(drive.root)) return std::nullopt;
  DirectoryBounds bounds;
  for (const std::string& component : hostComponentsOf(host, drive.root)) {
    if (!bounds.likely.empty()) {
      for (std::string* form : {&bounds.likely, &bounds.shortest, &bounds.longest}) {
        *form += '\\';
      }
    }
    if (std::optional<std::string> own = ownDosName(component)) {
      bounds.likely += *own;
      bounds.shortest += *own;
      bounds.longest += *own;
      continue;
    }
    const std::string alias = firstAliasOf(component);
    const std::size_t unlisted = unlistedDosName(component).size();
    bounds.likely += alias;
    bounds.shortest.append(std::min(alias.size(), unlisted), '_');
    bounds.longest.append(std::max(longestAliasLength(component), unlisted), '_');
  }
  return bounds;
}

DriveTable tableWith(const HostDrives& host, char letter, std::optional<std::string> directory) {
  DriveTable table;
  table.currentDrive = host.current;
  for (const HostDrive& drive : host.drives) {
    table.drives[drive.letter] = Drive{drive.letter == letter ? directory : std::nullopt};
  }
  return table;
}

// Whether the name resolves, or is refused as a bad file name: the one
// refusal that the current folder's length can make.
bool resolves(std::string_view typed, const DriveTable& drives) {
  try {
    resolveName(typed, drives);
    return true;
  } catch (const RunTimeFailure& failure) {
    if (failure.kind() != FailureKind::BadFileName) throw;
    return false;
  }
}

// A name that begins at the current folder resolved without listing the
// folder's parents where it can be. Resolution refuses a name for its length
// alone, and a longer folder makes every step of it as long or longer; so
// where the folder at its longest still fits, or at its shortest does not,
// the exact folder would do the same. Only near the longest name are the
// parents listed.
ResolvedName resolveInCurrentFolder(std::string_view typed, const HostDrives& host, char letter,
                                    FileSystem& files) {
  const auto drive = std::find_if(host.drives.begin(), host.drives.end(),
                                  [&](const HostDrive& d) { return d.letter == letter; });
  const std::optional<DirectoryBounds> bounds =
      drive == host.drives.end() ? std::nullopt : directoryBounds(*drive);
  if (!bounds) return resolveName(typed, tableWith(host, letter, std::nullopt));
  if (resolves(typed, tableWith(host, letter, bounds->longest)) ||
      !resolves(typed, tableWith(host, letter, bounds->shortest))) {
    return resolveName(typed, tableWith(host, letter, bounds->likely));
  }
  return resolveName(typed, tableWith(host, letter, dosDirectory(*drive, files)));
}

// The host path of a resolved name: a name that began at the drive's current
// folder is looked up from the real one, never from the root down, so that
// only what was typed is matched.
OpenTarget targetOf(ResolvedName name, const HostDrives& host, char letter, FileSystem& files) {
  if (name.device) return OpenTarget{name.device, std::move(name.text), std::string()};
  // resolveName refuses every drive that the host does not have.
  const HostDrive& drive = *std::find_if(host.drives.begin(), host.drives.end(),
                                         [&](const HostDrive& d) { return d.letter == letter; });
  std::string path;
  if (name.directoryComponents) {
    path = findHostPath(afterComponents(name.text, *name.directoryComponents),
                        hostAncestor(drive, *name.directoryComponents), files);
  } else {
    path = findHostPath(std::string_view(name.text).substr(2), drive.root, files);
  }
  return OpenTarget{std::nullopt, std::move(name.text), std::move(path)};
}

}  // namespace

DriveTable hostDrives(FileSystem& files) {
  return driveTableOf(files.drives(), files, [](char) { return true; });
}

OpenTarget resolveOpenTarget(std::string_view typed, FileSystem& files) {
  const HostDrives host = files.drives();
  const char letter = typedDrive(typed, host.current);
  ResolvedName name = startsInCurrentDirectory(typed)
                          ? resolveInCurrentFolder(typed, host, letter, files)
                          : resolveName(typed, tableWith(host, letter, std::nullopt));
  return targetOf(std::move(name), host, letter, files);
}

OpenTarget resolveOpenTargetIn(std::string_view typed, const DriveTable& drives,
                               FileSystem& files) {
  const HostDrives host = files.drives();
  return targetOf(resolveName(typed, drives), host, typedDrive(typed, host.current), files);
}

}  // namespace pelmora
