#include "cli/folder_names.hpp"

#include <utility>

namespace pelmora {

namespace {

// "a//b/./c/" and "a/b/c" are one folder. ".." stays: behind a symbolic
// link it need not lead back where the text suggests.
std::string folderKey(const std::string& folder) {
  const bool absolute = folder.starts_with('/');
  std::string key = absolute ? "/" : "";
  std::size_t start = 0;
  while (start <= folder.size()) {
    std::size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    const std::string_view component = std::string_view(folder).substr(start, end - start);
    if (!component.empty() && component != ".") {
      if (!key.empty() && !key.ends_with('/')) key += '/';
      key += component;
    }
    start = end + 1;
  }
  return key.empty() ? "." : key;
}

}  // namespace

NamedFolder::NamedFolder(SysError error, int code, std::vector<DosNamedEntry> entries,
                         const DirectoryListing& listing)
    : error_(error), code_(code), entries_(std::move(entries)) {
  byHostName_.reserve(entries_.size());
  for (const DosNamedEntry& entry : entries_) byHostName_.emplace(entry.hostName, &entry.dosName);
  for (std::size_t i = 0; i < listing.kinds.size() && i < listing.names.size(); ++i) {
    if (listing.kinds[i] != ListedKind::Unknown) kinds_.emplace(listing.names[i], listing.kinds[i]);
  }
}

ListedKind NamedFolder::kindOf(const std::string& hostName) const {
  const auto found = kinds_.find(hostName);
  return found == kinds_.end() ? ListedKind::Unknown : found->second;
}

const std::string* NamedFolder::dosNameOf(const std::string& hostName) const {
  const auto found = byHostName_.find(hostName);
  return found == byHostName_.end() ? nullptr : found->second;
}

const NamedFolder& FolderNames::of(const std::string& folder) {
  std::string key = folderKey(folder);
  const auto known = folders_.find(key);
  if (known != folders_.end()) return known->second;
  const DirectoryListing listing = files_.listDirectory(key);
  std::vector<DosNamedEntry> entries;
  if (listing.error == SysError::None) entries = dosNamesOf(listing.names);
  return folders_
      .emplace(std::piecewise_construct, std::forward_as_tuple(std::move(key)),
               std::forward_as_tuple(listing.error, listing.code, std::move(entries), listing))
      .first->second;
}

}  // namespace pelmora
