#include "mapfile/host_root.hpp"

#include "platform/ascii.hpp"

namespace pelmora {

namespace {

bool isLetter(char c) {
  return upperCased(c) >= 'A' && upperCased(c) <= 'Z';
}

bool startsWithDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && isLetter(path[0]);
}

// The end of the part that starts at `from`, with the separators after it.
std::size_t afterPart(std::string_view path, std::size_t from) {
  std::size_t end = path.find('/', from);
  if (end == std::string_view::npos) return path.size();
  while (end < path.size() && path[end] == '/') ++end;
  return end;
}

std::size_t afterSeparators(std::string_view path, std::size_t from) {
  while (from < path.size() && path[from] == '/') ++from;
  return from;
}

// "//server/share/": the server and the share both belong to the root.
std::size_t shareRootLength(std::string_view path, std::size_t server) {
  return afterPart(path, afterPart(path, server));
}

// After "//?/" or "//./": a drive, a network share behind "UNC/", or the
// name of a device or a volume.
std::size_t prefixedRootLength(std::string_view path) {
  constexpr std::size_t Prefix = 4;
  const std::string_view rest = path.substr(Prefix);
  if (startsWithDrive(rest)) return afterSeparators(path, Prefix + 2);
  if (rest.size() >= 4 && upperCased(rest.substr(0, 4)) == "UNC/") {
    return shareRootLength(path, Prefix + 4);
  }
  return afterPart(path, Prefix);
}

std::size_t windowsRootLength(std::string_view path) {
  if (startsWithDrive(path)) return afterSeparators(path, 2);
  if (path.size() >= 4 && path.starts_with("//") && (path[2] == '?' || path[2] == '.') &&
      path[3] == '/') {
    return prefixedRootLength(path);
  }
  // Two separators and a name: a share of that server. Three or more are
  // the root of the current drive, as the system takes them.
  if (path.size() > 2 && path.starts_with("//") && path[2] != '/') {
    return shareRootLength(path, 2);
  }
  return afterSeparators(path, 0);
}

}  // namespace

std::size_t hostRootLength(std::string_view path, PathForm form) {
  if (form == PathForm::Windows) return windowsRootLength(path);
  return afterSeparators(path, 0);
}

bool isDriveFolder(std::string_view path, PathForm form) {
  return form == PathForm::Windows && path.size() == 2 && startsWithDrive(path);
}

std::pair<std::string, std::string> parentAndName(const std::string& path, PathForm form) {
  const std::size_t root = hostRootLength(path, form);
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash < root) {
    return {root == 0 ? "." : path.substr(0, root), path.substr(root)};
  }
  return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace pelmora
