#include "mapfile/open_target.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "mapfile/code_page_text.hpp"
#include "mapfile/host_match.hpp"

namespace pelmora {

namespace {

// A drive's current folder in resolved form: "/home/ann/Maps" under the root
// "/" is "HOME\ANN\MAPS". It cannot be told when it is not under the root,
// or when a name in it has a character that the code page lacks or a
// backslash, which would split the name in two.
std::optional<std::string> resolvedDirectory(const HostDrive& drive) {
  const std::string& host = drive.currentFolder;
  if (drive.root.empty() || !host.starts_with(drive.root)) return std::nullopt;
  const std::optional<std::string> text = utf8ToCp437(host.substr(drive.root.size()));
  if (!text || text->find('\\') != std::string::npos) return std::nullopt;
  std::string directory;
  for (char c : *text) directory += c == '/' ? '\\' : upperCased(c);
  if (directory.ends_with('\\')) directory.pop_back();
  return directory;
}

DriveTable driveTableOf(const HostDrives& host) {
  DriveTable table;
  table.currentDrive = host.current;
  for (const HostDrive& drive : host.drives) {
    table.drives[drive.letter] = Drive{resolvedDirectory(drive)};
  }
  return table;
}

}  // namespace

DriveTable hostDrives(FileSystem& files) {
  return driveTableOf(files.drives());
}

OpenTarget resolveOpenTarget(std::string_view typed, FileSystem& files) {
  const HostDrives host = files.drives();
  ResolvedName name = resolveName(typed, driveTableOf(host));
  if (name.device) return OpenTarget{name.device, std::move(name.text), std::string()};
  // resolveName refuses every drive that the host does not have.
  const auto drive = std::find_if(host.drives.begin(), host.drives.end(),
                                  [&](const HostDrive& d) { return d.letter == name.text[0]; });
  std::string path = findHostPath(std::string_view(name.text).substr(2), drive->root, files);
  return OpenTarget{std::nullopt, std::move(name.text), std::move(path)};
}

}  // namespace pelmora
