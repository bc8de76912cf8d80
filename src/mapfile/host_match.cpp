#include "mapfile/host_match.hpp"

#include <algorithm>
#include <vector>

#include "mapfile/code_page_text.hpp"
#include "mapfile/dos_names.hpp"
#include "mapfile/host_root.hpp"
#include "mapfile/name_rules.hpp"
#include "platform/ascii.hpp"
#include "platform/utf8.hpp"

namespace pelmora {

namespace {

// The first name in byte order that `matches` accepts.
template <typename Matches>
std::optional<std::string> firstMatch(const std::vector<std::string>& names, Matches matches) {
  std::optional<std::string> best;
  for (const std::string& name : names) {
    if (matches(name) && (!best || name < *best)) best = name;
  }
  return best;
}

std::optional<std::string> dosNameMatch(const std::vector<std::string>& names,
                                        std::string_view component) {
  for (DosNamedEntry& entry : dosNamesOf(names)) {
    if (entry.dosName == component) return std::move(entry.hostName);
  }
  return std::nullopt;
}

// The host name of the entry of `directory` that a resolved component names.
// A name that is there as resolved needs no listing, which keeps an exact
// name as quick in a folder of thousands as in one of ten.
std::string hostComponent(const std::string& directory, std::string_view component,
                          FileSystem& files) {
  if (std::optional<std::string> exact = exactHostEntry(directory, component, files)) {
    return *exact;
  }
  const std::string wanted = cp437ToUtf8(component);
  const DirectoryListing listing = files.listDirectory(directory);
  if (listing.error != SysError::None) return wanted;
  const std::vector<std::string>& names = listing.names;
  if (auto upper =
          firstMatch(names, [&](const std::string& n) { return upperCased(n) == wanted; })) {
    return *upper;
  }
  // A DOS name is what the listing shows for an entry, so it must open that
  // entry; a fold is no name of its entry at all, only a convenience, and
  // would take an alias from its owner ("castle~1.pud~" folds to the alias
  // CASTLE~1.PUD of "Castle 1 on 1.pud"). So folds come last.
  if (auto dosNamed = dosNameMatch(names, component)) return *dosNamed;
  return firstMatch(names, [&](const std::string& n) { return foldedHostName(n) == wanted; })
      .value_or(wanted);
}

}  // namespace

std::optional<std::string> exactHostEntry(const std::string& directory, std::string_view component,
                                          FileSystem& files) {
  std::string wanted = cp437ToUtf8(component);
  if (!files.entryExists(joinedHostPath(directory, wanted))) return std::nullopt;
  return wanted;
}

std::string joinedHostPath(const std::string& directory, const std::string& name, PathForm form) {
  if (directory.ends_with('/') || isDriveFolder(directory, form)) return directory + name;
  return directory + '/' + name;
}

std::optional<std::string> foldedHostName(std::string_view name) {
  if (name.starts_with('.')) return std::nullopt;
  std::string folded;
  std::size_t nameLength = 0;
  std::size_t extensionLength = 0;
  bool inExtension = false;
  for (std::size_t at = 0; at < name.size();) {
    // A long name is split by characters, never inside one.
    const std::size_t length = characterLength(name.substr(at));
    const std::string_view character = name.substr(at, length);
    at += length;
    if (character == ".") {
      if (inExtension) return std::nullopt;
      inExtension = true;
      folded += '.';
      continue;
    }
    if (!inExtension && nameLength == NamePartLength) {
      inExtension = true;
      folded += '.';
    }
    std::size_t& counted = inExtension ? extensionLength : nameLength;
    if (inExtension && counted == ExtensionLength) continue;
    ++counted;
    folded += upperCased(character);
  }
  return folded;
}

std::string findHostPath(std::span<const std::string> components, const std::string& root,
                         FileSystem& files) {
  std::string path = root;
  for (const std::string& component : components) {
    // An empty component, where two separators meet, names nothing.
    if (!component.empty()) path = joinedHostPath(path, hostComponent(path, component, files));
  }
  // A name that ends in a separator names a directory; the open refuses it.
  if (!components.empty() && components.back().empty() && path != root) path += '/';
  return path;
}

}  // namespace pelmora
