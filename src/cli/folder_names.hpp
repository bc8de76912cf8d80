#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mapfile/dos_names.hpp"
#include "platform/file_system.hpp"
#include "platform/path_form.hpp"

namespace pelmora {

// One folder's entries, in the order the host lists them (see
// name_order.hpp), or the error that kept the folder from being listed (its
// kind, and the system's own number for it). The DOS names are worked out
// only when one is asked for: a change needs none, and they cost more than
// the rest of the listing.
class NamedFolder {
 public:
  NamedFolder(SysError error, int code, DirectoryListing listing, PathForm form = HostPathForm);
  NamedFolder(const NamedFolder&) = delete;
  NamedFolder& operator=(const NamedFolder&) = delete;

  SysError error() const { return error_; }
  int code() const { return code_; }
  struct Listed {
    std::string name;
    ListedKind kind;
  };
  // Every entry with what the listing said it is, in the host's order.
  const std::vector<Listed>& listed() const { return listed_; }
  // The entry of this host name, or nullptr for none.
  const Listed* find(const std::string& hostName) const;
  // The DOS name of the entry of this host name, or nullptr for none.
  const std::string* dosNameOf(const std::string& hostName) const;

 private:
  void nameEntries() const;

  SysError error_;
  int code_;
  PathForm form_;
  std::vector<Listed> listed_;
  mutable std::vector<std::string> dosNames_;  // one for each of listed_, once named
  mutable bool named_ = false;
};

// The folders of one run, each listed the first time it is asked for and
// never again: a command given every map of a folder of thousands by name
// costs one listing, as the folder given alone does. A folder is known by
// its path with repeated slashes and "." components left out, its root as
// written (paths of the host's form).
class FolderNames {
 public:
  explicit FolderNames(FileSystem& files, PathForm form = HostPathForm)
      : files_(files), form_(form) {}

  const NamedFolder& of(const std::string& folder);

 private:
  FileSystem& files_;
  PathForm form_;
  std::map<std::string, NamedFolder> folders_;
};

}  // namespace pelmora
