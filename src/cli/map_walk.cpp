#include "cli/map_walk.hpp"

#include <algorithm>
#include <optional>

#include "cli/path_failure.hpp"
#include "cli/wildcard_paths.hpp"
#include "mapfile/dos_names.hpp"
#include "mapfile/host_match.hpp"
#include "mapfile/host_root.hpp"
#include "platform/ascii.hpp"

namespace pelmora {

namespace {

// Stands for a DOS name that cannot be told; no DOS name holds a '?'.
constexpr std::string_view UnknownDosName = "?";

bool namedAsMap(const std::string& name) {
  constexpr std::string_view Extension = ".pud";
  if (name.size() < Extension.size()) return false;
  return std::equal(Extension.begin(), Extension.end(), name.end() - Extension.size(),
                    [](char e, char c) { return e == lowerCased(c); });
}

// The parent folder and the entry's own name; "." stands for a name alone.
std::pair<std::string, std::string> splitPath(const std::string& path) {
  return parentAndName(path);
}

// `shown` is the folder as the user wrote it, which prefixes each path; the
// working folder walked for no path at all prefixes nothing.
std::string joined(const std::string& shown, const std::string& name) {
  return shown.empty() ? name : joinedHostPath(shown, name);
}

// A walked folder's handle, given back when the folder is done.
class HeldFolder {
 public:
  HeldFolder(FileSystem& files, FileHandle handle) : files_(files), handle_(handle) {}
  ~HeldFolder() { files_.close(handle_); }
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

 private:
  FileSystem& files_;
  FileHandle handle_;
};

// A folder that was one when it was listed, and is a link or no folder at
// all when it is opened: someone changed the tree under the walk.
constexpr const char* SwappedFolder = "no longer a folder, not entered";
// Worded as find words it.
constexpr const char* FolderLoop = "file system loop detected";

}  // namespace

OpenResult openedWalked(FileSystem& files, const WalkedPath& walked, Access access) {
  if (walked.at == NoFileHandle) return files.open(walked.path, access);
  return files.openIn(walked.at, walked.name, access);
}

HostFile openWalked(FileSystem& files, const WalkedPath& walked, Access access) {
  return HostFile(files, walked.path, access, openedWalked(files, walked, access));
}

MapWalk::MapWalk(FileSystem& files, TextOutput& err, bool recursive, const RecordStyle& style,
                 bool namesWanted)
    : files_(files),
      err_(err),
      recursive_(recursive),
      style_(style),
      namesWanted_(namesWanted),
      named_(files) {}

template <typename Work>
void MapWalk::guarded(const std::string& path, Work work) {
  try {
    work();
  } catch (const PathFailure& failure) {
    reportFailure(err_, style_.spelled(path), failure);
    allWell_ = false;
    ++failures_;
  }
}

bool MapWalk::walk(const std::vector<std::string>& paths, const Visit& visit) {
  if (paths.empty()) {
    guarded(".", [&] { walkTopFolder(".", "", visit); });
  }
  for (const std::string& path : paths) guarded(path, [&] { walkArgument(path, visit); });
  return allWell_;
}

void MapWalk::walkArgument(const std::string& path, const Visit& visit) {
  if (recursive_ && endsInPattern(path)) return walkPattern(path, visit);
  if (namesWanted_) {
    const auto [folder, name] = splitPath(path);
    const NamedFolder& named = named_.of(folder);
    const NamedFolder::Listed* entry = named.error() == SysError::None ? named.find(name) : nullptr;
    if (entry && entry->kind == ListedKind::Regular) return visit(WalkedPath{path, &named, name});
    if (entry && entry->kind == ListedKind::Directory) return walkTopFolder(path, path, visit);
  }
  const EntryStatus status = files_.status(path);
  if (status.error != SysError::None) throw refusal(files_, status.error, status.code);
  // A FIFO or a device named on the command line is never opened: it could
  // block the command, or be acted on.
  if (status.kind == EntryKind::Other) throw PathFailure(NotAMapFile);
  if (status.kind != EntryKind::Directory) return visit(WalkedPath{path, nullptr, {}});
  walkTopFolder(path, path, visit);
}

// A folder that gives no map at all is named: a command that changed
// nothing, or listed nothing, did not do what was asked.
void MapWalk::walkTopFolder(const std::string& folder, const std::string& shown,
                            const Visit& visit) {
  const OpenResult opened = files_.openFolder(folder);
  if (opened.error != SysError::None) throw refusal(files_, opened.error, opened.code);
  const Yield yield = walkOpened(opened, shown, visit);
  if (yield.maps != 0) return;
  std::string reason = "no map files in this folder";
  if (yield.hasFolders && !recursive_) reason += " (the folders in it are walked with -R)";
  throw PathFailure(reason);
}

// The pattern's folder ("." for a pattern alone, which prefixes nothing) is
// walked as a folder is, taking the names the pattern matches in place of
// the maps. A folder that cannot be listed shows no match, as the pattern's
// folder parts do.
void MapWalk::walkPattern(const std::string& path, const Visit& visit) {
  const auto [folder, pattern] = splitPath(path);
  const std::string shown = pattern == path ? std::string() : folder;
  const OpenResult opened = files_.openFolder(folder);
  if (opened.error != SysError::None) throw PathFailure(NoFileMatches);
  pattern_ = pattern;
  struct Done {
    std::string& pattern;
    ~Done() { pattern.clear(); }
  } done{pattern_};
  if (walkOpened(opened, shown, visit).maps == 0) throw PathFailure(NoFileMatches);
}

bool MapWalk::wanted(const std::string& name) const {
  return pattern_.empty() ? namedAsMap(name) : matchesPattern(pattern_, name);
}

// The maps of the folder first, then its folders: the order of ls -R.
// Where the listing does not say what an entry is, the entry itself is
// asked, a link not followed.
ListedKind MapWalk::kindOf(ListedKind listed, FileHandle folder, const std::string& name) {
  if (listed != ListedKind::Unknown) return listed;
  const EntryStatus status = files_.statusIn(folder, name, false);
  if (status.kind == EntryKind::Directory) return ListedKind::Directory;
  return status.kind == EntryKind::Regular ? ListedKind::Regular : ListedKind::Link;
}

// A link in a folder counts when it leads to a file: one that leads
// nowhere, or to a folder, a FIFO or a device, is no map of the folder.
bool MapWalk::leadsToAFile(FileHandle folder, const std::string& name) {
  const EntryStatus status = files_.statusIn(folder, name, true);
  if (status.error == SysError::FileNotFound || status.error == SysError::PathNotFound) {
    return false;
  }
  if (status.error != SysError::None) throw refusal(files_, status.error, status.code);
  return status.kind == EntryKind::Regular;
}

// The folder's identity stands among the ancestors while it is walked. A
// folder whose identity the system does not tell is never taken for
// another.
MapWalk::Yield MapWalk::walkOpened(const OpenResult& opened, const std::string& shown,
                                   const Visit& visit) {
  const HeldFolder held(files_, opened.handle);
  if (opened.identity != FileIdentity{} &&
      std::find(ancestors_.begin(), ancestors_.end(), opened.identity) != ancestors_.end()) {
    throw PathFailure(FolderLoop);
  }
  ancestors_.push_back(opened.identity);
  struct Leave {
    std::vector<FileIdentity>& ancestors;
    ~Leave() { ancestors.pop_back(); }
  } leave{ancestors_};
  return walkFolder(opened.handle, shown, visit);
}

MapWalk::Yield MapWalk::walkSubfolder(FileHandle parent, const std::string& name,
                                      const std::string& shown, const Visit& visit) {
  const OpenResult opened = files_.openFolderIn(parent, name);
  if (opened.error == SysError::NotAFile) throw PathFailure(SwappedFolder);
  if (opened.error != SysError::None) throw refusal(files_, opened.error, opened.code);
  return walkOpened(opened, shown, visit);
}

MapWalk::Yield MapWalk::walkFolder(FileHandle folder, const std::string& shown,
                                   const Visit& visit) {
  DirectoryListing listing = files_.listFolder(folder);
  const SysError error = listing.error;
  const int code = listing.code;
  const NamedFolder named(error, code, std::move(listing));
  if (named.error() != SysError::None) throw refusal(files_, named.error(), named.code());
  Yield yield;
  std::vector<std::string> folders;
  for (const NamedFolder::Listed& entry : named.listed()) {
    const std::string& name = entry.name;
    const std::string path = joined(shown, name);
    const ListedKind kind = kindOf(entry.kind, folder, name);
    if (kind == ListedKind::Directory) {
      folders.push_back(name);
    } else if (wanted(name) && kind != ListedKind::Other) {
      guarded(path, [&] {
        if (kind == ListedKind::Link && !leadsToAFile(folder, name)) return;
        ++yield.maps;
        visit(WalkedPath{path, &named, name, folder});
      });
    }
  }
  yield.hasFolders = !folders.empty();
  if (!recursive_) return yield;
  for (const std::string& name : folders) {
    guarded(joined(shown, name),
            [&] { yield.maps += walkSubfolder(folder, name, joined(shown, name), visit).maps; });
  }
  return yield;
}

std::string MapWalk::dosNameOf(const WalkedPath& walked) {
  if (walked.folder) return *walked.folder->dosNameOf(walked.name);
  const auto [folder, name] = splitPath(walked.path);
  const NamedFolder& named = named_.of(folder);
  if (const std::string* dosName = named.dosNameOf(name)) return *dosName;
  // In a folder that may be entered but not listed, an alias depends on the
  // entries that cannot be seen, and a guess would name some other file.
  // There the dialogue finds an entry by its exact spelling alone, so a
  // name keeps its 8.3 form only where that form, looked up as the dialogue
  // looks it up, finds this very entry.
  const std::optional<std::string> own = ownDosName(name);
  if (!own || exactHostEntry(folder, *own, files_) != name) return std::string(UnknownDosName);
  return *own;
}

}  // namespace pelmora
