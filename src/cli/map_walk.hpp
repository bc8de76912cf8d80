#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/folder_names.hpp"
#include "cli/host_file.hpp"
#include "cli/shown_name.hpp"
#include "platform/file_system.hpp"
#include "platform/text_output.hpp"

namespace pelmora {

// A map path that the walk came to: given by itself, or found in a folder,
// which gives it a DOS name among the folder's entries.
struct WalkedPath {
  std::string path;
  const NamedFolder* folder = nullptr;  // where it was found, if in a folder
  std::string name;                     // its name there
  // The walked folder that holds it, open for the time of the visit, when
  // the walk found it there: it is opened from there by its name.
  FileHandle at = NoFileHandle;
};

// The file a walk came to, opened where the walk found it: the open's own
// result, refusal and all, or the file.
OpenResult openedWalked(FileSystem& files, const WalkedPath& walked, Access access);
HostFile openWalked(FileSystem& files, const WalkedPath& walked, Access access);

// How the paths of a command stand for maps. A file stands for itself. A
// folder stands for its files named *.pud in any case, in byte order of
// their names; with `recursive`, then for those of its folders in turn,
// each walked the same way, depth first, as ls -R lists them. A folder
// reached through a symbolic link is not walked (it could lead back up the
// tree, or out of it), while a map reached through one is taken.
//
// Each folder is held open while it is walked, and what is below it is
// reached from it by name alone: a folder swapped for a link during the
// walk is met as the link it has become, and not entered. A folder met
// again below itself (a bind mount, a file system that shows a folder in
// itself) is named as a loop and not entered, so that every walk ends.
class MapWalk {
 public:
  // `visit` is called for each map path; its PathFailure is the path's own.
  using Visit = std::function<void(const WalkedPath&)>;

  // `style` spells the paths named on `err`. With `namesWanted`, the
  // folder of every path is listed (its DOS names are wanted anyway), and
  // what its listing says of the path spares asking the path itself.
  MapWalk(FileSystem& files, TextOutput& err, bool recursive, const RecordStyle& style,
          bool namesWanted);

  // Walks `paths` (none: the working folder). A path or folder that fails
  // is named on `err`, and the walk goes on. Returns whether all went well.
  bool walk(const std::vector<std::string>& paths, const Visit& visit);

  // How many paths and folders failed, each named on `err` once.
  std::size_t failures() const { return failures_; }

  // The DOS name of a map the walk came to.
  std::string dosNameOf(const WalkedPath& walked);

 private:
  // What a folder gave: how many maps (with its folders, when they are
  // walked), and whether it holds folders.
  struct Yield {
    std::size_t maps = 0;
    bool hasFolders = false;
  };
  Yield walkFolder(FileHandle folder, const std::string& shown, const Visit& visit);
  Yield walkOpened(const OpenResult& opened, const std::string& shown, const Visit& visit);
  Yield walkSubfolder(FileHandle parent, const std::string& name, const std::string& shown,
                      const Visit& visit);
  void walkArgument(const std::string& path, const Visit& visit);
  void walkTopFolder(const std::string& folder, const std::string& shown, const Visit& visit);
  ListedKind kindOf(ListedKind listed, FileHandle folder, const std::string& name);
  bool leadsToAFile(FileHandle folder, const std::string& name);
  template <typename Work>
  void guarded(const std::string& path, Work work);

  FileSystem& files_;
  TextOutput& err_;
  bool recursive_;
  RecordStyle style_;
  bool namesWanted_;
  FolderNames named_;
  // The folders from the top of the walk down to the one being walked.
  std::vector<FileIdentity> ancestors_;
  bool allWell_ = true;
  std::size_t failures_ = 0;
};

}  // namespace pelmora
