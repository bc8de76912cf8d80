#include "cli/folder_names.hpp"

#include <algorithm>
#include <utility>

#include "cli/name_order.hpp"
#include "mapfile/host_root.hpp"

namespace pelmora {

namespace {

// "a//b/./c/" and "a/b/c" are one folder. ".." stays: behind a symbolic
// link it need not lead back where the text suggests. The root stays as
// written ("C:/", "//?/C:/"), but for Linux's, where any number of
// separators is "/": "C:" alone is another folder than "C:/".
std::string folderKey(const std::string& folder, PathForm form) {
  const std::size_t root = hostRootLength(folder, form);
  std::string key = form == PathForm::Posix && root != 0 ? "/" : folder.substr(0, root);
  std::size_t start = root;
  while (start <= folder.size()) {
    std::size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    const std::string_view component = std::string_view(folder).substr(start, end - start);
    if (!component.empty() && component != ".") {
      if (!key.empty() && !key.ends_with('/') && !isDriveFolder(key, form)) key += '/';
      key += component;
    }
    start = end + 1;
  }
  return key.empty() ? "." : key;
}

}  // namespace

NamedFolder::NamedFolder(SysError error, int code, DirectoryListing listing, PathForm form)
    : error_(error), code_(code), form_(form) {
  listed_.reserve(listing.names.size());
  for (std::size_t i = 0; i < listing.names.size(); ++i) {
    const ListedKind kind = i < listing.kinds.size() ? listing.kinds[i] : ListedKind::Unknown;
    listed_.push_back(Listed{std::move(listing.names[i]), kind});
  }
  std::sort(listed_.begin(), listed_.end(),
            [&](const Listed& a, const Listed& b) { return listedBefore(a.name, b.name, form); });
}

// The DOS names come back in byte order of host names, which need not be
// the order the entries are kept in: each is put beside its own entry.
void NamedFolder::nameEntries() const {
  named_ = true;
  std::vector<std::string> names;
  names.reserve(listed_.size());
  for (const Listed& entry : listed_) names.push_back(entry.name);
  dosNames_.resize(listed_.size());
  for (DosNamedEntry& entry : dosNamesOf(std::move(names))) {
    dosNames_[static_cast<std::size_t>(find(entry.hostName) - listed_.data())] =
        std::move(entry.dosName);
  }
}

const NamedFolder::Listed* NamedFolder::find(const std::string& hostName) const {
  const auto found = std::lower_bound(listed_.begin(), listed_.end(), hostName,
                                      [&](const Listed& entry, const std::string& name) {
                                        return listedBefore(entry.name, name, form_);
                                      });
  return found == listed_.end() || found->name != hostName ? nullptr : &*found;
}

const std::string* NamedFolder::dosNameOf(const std::string& hostName) const {
  const Listed* entry = find(hostName);
  if (entry == nullptr) return nullptr;
  if (!named_) nameEntries();
  // The entry's place in listed_ is the index of its DOS name.
  return &dosNames_[static_cast<std::size_t>(entry - listed_.data())];
}

const NamedFolder& FolderNames::of(const std::string& folder) {
  std::string key = folderKey(folder, form_);
  const auto known = folders_.find(key);
  if (known != folders_.end()) return known->second;
  DirectoryListing listing = files_.listDirectory(key);
  const SysError error = listing.error;
  const int code = listing.code;
  return folders_
      .emplace(std::piecewise_construct, std::forward_as_tuple(std::move(key)),
               std::forward_as_tuple(error, code, std::move(listing), form_))
      .first->second;
}

}  // namespace pelmora
