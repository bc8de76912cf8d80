// The walk of a tree when the tree changes under it, on the real file
// system: a folder swapped for a link to a folder outside the tree right
// after its parent was listed, and a folder that the system shows as one of
// its own ancestors, as a bind mount of a folder inside itself shows it.
// (The end-to-end tests make both for real through a FUSE file system; these
// run where none can be mounted.)

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/map_listing.hpp"
#include "cli/terrain_batch.hpp"
#include "platform/linux/posix_file_system.hpp"
#include "support/string_output.hpp"
#include "support/temp_folder.hpp"

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using testing::StringOutput;

// Once the folder `parent` has been listed, its folder `swapped` is moved
// out of the tree and a link to `target` takes its place.
class SwappingFileSystem : public PosixFileSystem {
 public:
  DirectoryListing listFolder(FileHandle folder) override {
    DirectoryListing listing = PosixFileSystem::listFolder(folder);
    if (!done && fs::exists(swapped)) {
      done = true;
      fs::rename(swapped, spare);
      fs::create_directory_symlink(target, swapped);
    }
    return listing;
  }
  fs::path swapped, spare, target;
  bool done = false;
};

// The folder `again` (a real folder) is shown as the folder its walk began
// in.
class LoopingFileSystem : public PosixFileSystem {
 public:
  OpenResult openFolder(const std::string& path) override {
    OpenResult opened = PosixFileSystem::openFolder(path);
    top = opened.identity;
    return opened;
  }
  OpenResult openFolderIn(FileHandle folder, const std::string& name) override {
    OpenResult opened = PosixFileSystem::openFolderIn(folder, name);
    if (name == "again") opened.identity = top;
    return opened;
  }
  FileIdentity top;
};

class MapWalkUnderChange : public ::testing::Test {
 protected:
  MapWalkUnderChange() {
    fs::create_directories(folder.path() / "pack/zz");
    fs::create_directories(folder.path() / "pack/again");
    fs::create_directories(folder.path() / "victim");
    folder.copyMap("farscape.pud", "pack/a.pud");
    folder.copyMap("farscape.pud", "pack/again/b.pud");
    folder.copyMap("ambush.pud", "pack/zz/inside.pud");
    secret = folder.copyMap("ambush.pud", "victim/secret.pud");
    was = testing::readFile(secret);
  }
  std::string pack() const { return folder.file("pack"); }

  testing::TempFolder folder;
  std::string secret;
  std::string was;
  StringOutput out;
  StringOutput err;
};

TEST_F(MapWalkUnderChange, AFolderSwappedForALinkIsNotEntered) {
  for (const bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun ? "dry run" : "change");
    SwappingFileSystem files;
    files.swapped = folder.path() / "pack/zz";
    files.spare = folder.path() / (dryRun ? "spare1" : "spare2");
    files.target = folder.path() / "victim";
    StringOutput out;
    StringOutput err;
    EXPECT_FALSE(changeTerrain({pack()}, TerrainType::Winter, files, out, err,
                               ChangeOptions{{}, true, dryRun}));
    EXPECT_TRUE(files.done);
    EXPECT_EQ(out.str().find("secret"), std::string::npos) << out.str();
    EXPECT_TRUE(
        err.str().starts_with("pelmora: " + pack() + "/zz: no longer a folder, not entered\n"))
        << err.str();
    EXPECT_TRUE(testing::readFile(secret) == was);
    fs::remove(files.swapped);
    fs::rename(files.spare, files.swapped);
  }
}

TEST_F(MapWalkUnderChange, AFolderThatIsItsOwnAncestorIsNamedAsALoop) {
  LoopingFileSystem files;
  const std::string loop = "pelmora: " + pack() + "/again: file system loop detected\n";
  EXPECT_FALSE(listMaps({pack()}, files, out, err, ListingOptions{{}, true, false}));
  EXPECT_EQ(out.str(), "A.PUD         Forest     " + pack() +
                           "/a.pud\n"
                           "INSIDE.PUD    Forest     " +
                           pack() + "/zz/inside.pud\n");
  EXPECT_EQ(err.str(), loop);
}

}  // namespace
}  // namespace pelmora
