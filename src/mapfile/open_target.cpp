#include "mapfile/open_target.hpp"

#include <optional>
#include <utility>

#include "mapfile/code_page_text.hpp"
#include "mapfile/host_match.hpp"

namespace pelmora {

namespace {

constexpr char HostDrive = 'C';
constexpr char HostRoot[] = "/";

// The working directory in resolved form: "/home/ann/Maps" is
// "HOME\ANN\MAPS". It cannot be told when it is no absolute path, or when a
// name in it has a character that the code page lacks or a backslash, which
// would split the name in two.
std::optional<std::string> resolvedDirectory(const std::string& host) {
  if (!host.starts_with('/')) return std::nullopt;
  const std::optional<std::string> text = utf8ToCp437(host);
  if (!text || text->find('\\') != std::string::npos) return std::nullopt;
  std::string directory;
  for (char c : std::string_view(*text).substr(1)) {
    directory += c == '/' ? '\\' : upperCased(c);
  }
  if (directory.ends_with('\\')) directory.pop_back();
  return directory;
}

}  // namespace

DriveTable hostDrives(FileSystem& files) {
  DriveTable table;
  table.currentDrive = HostDrive;
  table.drives[HostDrive] = Drive{resolvedDirectory(files.currentDirectory())};
  return table;
}

OpenTarget resolveOpenTarget(std::string_view typed, FileSystem& files) {
  ResolvedName name = resolveName(typed, hostDrives(files));
  if (name.device) return OpenTarget{name.device, std::move(name.text), std::string()};
  // The drive is the host's own: resolveName refuses every other.
  std::string host = findHostPath(std::string_view(name.text).substr(2), HostRoot, files);
  return OpenTarget{std::nullopt, std::move(name.text), std::move(host)};
}

}  // namespace pelmora
