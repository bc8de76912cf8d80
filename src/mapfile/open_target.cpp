#include "mapfile/open_target.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "failure/run_time_failure.hpp"
#include "mapfile/code_page_text.hpp"
#include "mapfile/dos_names.hpp"
#include "mapfile/host_match.hpp"
#include "platform/ascii.hpp"

namespace pelmora {

namespace {

// A drive of the host and its current folder split once into the host's
// components below the drive's root ("/home/ann" under "/" is "home", "ann";
// "D:/Games" under "D:/" is "Games"). The folder cannot be told when the
// system gives no path under the drive's root.
struct HostFolder {
  char letter;
  std::string root;
  std::optional<std::vector<std::string>> components;
};

HostFolder hostFolderOf(const HostDrive& drive) {
  HostFolder folder{drive.letter, drive.root, std::nullopt};
  const std::string& path = drive.currentFolder;
  if (drive.root.empty() || !path.starts_with(drive.root)) return folder;
  folder.components.emplace();
  for (std::size_t start = drive.root.size(); start < path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) folder.components->push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return folder;
}

// The folder of the host's drive with this letter; none where the host has
// no such drive.
std::optional<HostFolder> hostFolderOf(const HostDrives& host, char letter) {
  const auto drive = std::find_if(host.drives.begin(), host.drives.end(),
                                  [&](const HostDrive& d) { return d.letter == letter; });
  if (drive == host.drives.end()) return std::nullopt;
  return hostFolderOf(*drive);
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
// root "/" is "HOME\ANN\WARCRA~1".
std::optional<std::string> dosDirectory(const HostFolder& folder, FileSystem& files) {
  if (!folder.components) return std::nullopt;
  std::string directory;
  std::string parent = folder.root;
  for (const std::string& component : *folder.components) {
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
std::string hostAncestor(const HostFolder& folder, std::size_t count) {
  std::string ancestor = folder.root;
  if (!folder.components) return ancestor;
  const std::vector<std::string>& components = *folder.components;
  for (std::size_t i = 0; i < count && i < components.size(); ++i) {
    ancestor = joinedHostPath(ancestor, components[i]);
  }
  return ancestor;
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
std::optional<DirectoryBounds> directoryBounds(const HostFolder& folder) {
  if (!folder.components) return std::nullopt;
  DirectoryBounds bounds;
  for (const std::string& component : *folder.components) {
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
ResolvedName resolveInCurrentFolder(std::string_view typed, const HostDrives& host,
                                    const HostFolder& folder, FileSystem& files) {
  const char letter = folder.letter;
  const std::optional<DirectoryBounds> bounds = directoryBounds(folder);
  if (!bounds) return resolveName(typed, tableWith(host, letter, std::nullopt));
  if (resolves(typed, tableWith(host, letter, bounds->longest)) ||
      !resolves(typed, tableWith(host, letter, bounds->shortest))) {
    return resolveName(typed, tableWith(host, letter, bounds->likely));
  }
  return resolveName(typed, tableWith(host, letter, dosDirectory(folder, files)));
}

// The host path of a resolved name, walked component by component: a name
// that began at the drive's current folder is looked up from the real one,
// never from the root down, so that only what was typed is matched.
OpenTarget targetOf(ResolvedName name, const std::optional<HostFolder>& folder, FileSystem& files) {
  if (name.device) return OpenTarget{name.device, std::move(name.text), std::string()};
  // resolveName refuses every drive that the host does not have.
  const std::span<const std::string> components(name.components);
  std::string path;
  if (name.directoryComponents) {
    const std::size_t kept = *name.directoryComponents;
    path = findHostPath(components.subspan(kept), hostAncestor(*folder, kept), files);
  } else {
    path = findHostPath(components, folder->root, files);
  }
  return OpenTarget{std::nullopt, std::move(name.text), std::move(path)};
}

}  // namespace

DriveTable hostDrives(FileSystem& files) {
  const HostDrives host = files.drives();
  DriveTable table;
  table.currentDrive = host.current;
  for (const HostDrive& drive : host.drives) {
    table.drives[drive.letter] = Drive{dosDirectory(hostFolderOf(drive), files)};
  }
  return table;
}

OpenTarget resolveOpenTarget(std::string_view typed, FileSystem& files) {
  const HostDrives host = files.drives();
  const char letter = typedDrive(typed, host.current);
  const std::optional<HostFolder> folder = hostFolderOf(host, letter);
  ResolvedName name = folder && startsInCurrentDirectory(typed)
                          ? resolveInCurrentFolder(typed, host, *folder, files)
                          : resolveName(typed, tableWith(host, letter, std::nullopt));
  return targetOf(std::move(name), folder, files);
}

OpenTarget resolveOpenTargetIn(std::string_view typed, const DriveTable& drives,
                               FileSystem& files) {
  const HostDrives host = files.drives();
  ResolvedName name = resolveName(typed, drives);
  const std::optional<HostFolder> folder = hostFolderOf(host, name.drive);
  return targetOf(std::move(name), folder, files);
}

}  // namespace pelmora
