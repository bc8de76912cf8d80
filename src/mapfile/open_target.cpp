#include "mapfile/open_target.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "mapfile/code_page_text.hpp"
#include "mapfile/dos_names.hpp"
#include "mapfile/host_match.hpp"

namespace pelmora {

namespace {

constexpr char HostDrive = 'C';
constexpr char HostRoot[] = "/";

std::vector<std::string> hostComponentsOf(const std::string& path) {
  std::vector<std::string> components;
  std::size_t start = 1;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

// The name a folder has among its parent's entries. Only a name that is no
// 8.3 name needs the parent listed; where the parent may not be listed, the
// name stands upper-cased, in the code page, with nothing that would split
// or break it.
std::string dosNameIn(const std::string& parent, const std::string& name, FileSystem& files) {
  if (std::optional<std::string> own = ownDosName(name)) return *own;
  const DirectoryListing listing = files.listDirectory(parent);
  if (listing.error == SysError::None) {
    for (DosNamedEntry& entry : dosNamesOf(listing.names)) {
      if (entry.hostName == name) return std::move(entry.dosName);
    }
  }
  std::string upper;
  for (char c : cp437Spelling(name, '_')) upper += c == '\\' ? '_' : upperCased(c);
  return upper;
}

// The working directory in DOS names: "/home/ann/Warcraft II" is
// "HOME\ANN\WARCRA~1". It cannot be told when the system gives no absolute
// path.
std::optional<std::string> dosDirectory(const std::string& host, FileSystem& files) {
  if (!host.starts_with('/')) return std::nullopt;
  std::string directory;
  std::string parent = HostRoot;
  for (const std::string& component : hostComponentsOf(host)) {
    if (!directory.empty()) directory += '\\';
    directory += dosNameIn(parent, component, files);
    parent = parent == HostRoot ? parent + component : parent + '/' + component;
  }
  return directory;
}

// Whether the name begins at the current directory: no separator after the
// drive. Only such a name needs the directory's DOS names.
bool startsInCurrentDirectory(std::string_view typed) {
  if (typed.size() >= 2 && typed[1] == ':') typed.remove_prefix(2);
  return typed.empty() || (typed.front() != '\\' && typed.front() != '/');
}

// The first `count` components of the host path `path`: its real ancestor,
// which is where ".." leads.
std::string hostAncestor(const std::string& path, std::size_t count) {
  std::string ancestor = HostRoot;
  const std::vector<std::string> components = hostComponentsOf(path);
  for (std::size_t i = 0; i < count && i < components.size(); ++i) {
    if (i > 0) ancestor += '/';
    ancestor += components[i];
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

DriveTable drivesWorkingIn(const std::string& working, FileSystem& files) {
  DriveTable table;
  table.currentDrive = HostDrive;
  table.drives[HostDrive] = Drive{dosDirectory(working, files)};
  return table;
}

}  // namespace

DriveTable hostDrives(FileSystem& files) {
  return drivesWorkingIn(files.currentDirectory(), files);
}

OpenTarget resolveOpenTarget(std::string_view typed, FileSystem& files) {
  const std::string working = startsInCurrentDirectory(typed) ? files.currentDirectory() : "";
  ResolvedName name = resolveName(typed, drivesWorkingIn(working, files));
  if (name.device) return OpenTarget{name.device, std::move(name.text), std::string()};
  // The drive is the host's own: resolveName refuses every other. A name
  // that began at the working directory is looked up from the real one, never
  // from the root down: only what was typed is matched.
  std::string host;
  if (name.directoryComponents) {
    host = findHostPath(afterComponents(name.text, *name.directoryComponents),
                        hostAncestor(working, *name.directoryComponents), files);
  } else {
    host = findHostPath(std::string_view(name.text).substr(2), HostRoot, files);
  }
  return OpenTarget{std::nullopt, std::move(name.text), std::move(host)};
}

}  // namespace pelmora
