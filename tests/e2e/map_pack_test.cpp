// A whole map pack in one command: nested folders with long names, maps in
// both cases of .pud, a folder and a map reached through links, a folder
// that may not be read and one that is empty, walked with and without -R,
// listed, previewed and changed, as a user without privileges.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/detached_run.hpp"
#include "e2e/program_fixture.hpp"

namespace pelmora::e2e {
namespace {

namespace fs = std::filesystem;

class MapPack : public ProgramTest {
 protected:
  void SetUp() override {
    makeFolder("pack");
    makeFolder("pack/Alpha Maps");
    makeFolder("pack/Beta");
    makeFolder("pack/Beta/deep");
    makeFolder("pack/empty");
    makeFolder("outside");
    addMap("pack/Alpha Maps/Castle 1 on 1.pud", "farscape.pud");
    addMap("pack/Alpha Maps/ICE.PUD", "islands.pud");
    std::string swamp = readFile(std::string(PELMORA_MAPS_DIR) + "/crisscross.pud");
    swamp[106] = 2;
    swamp[116] = 3;
    addFile("pack/Beta/deep/swamp.pud", swamp);
    addFile("pack/Beta/notes.pud", "Only named like a map.\n");
    addMap("outside/o.pud", "ambush.pud");
    fs::create_symlink("../../outside/o.pud", folder.path() / "pack/Beta/linked.pud");
    fs::create_symlink("../outside", folder.path() / "pack/link-folder");
    makeFolder("pack/locked");
    addMap("pack/locked/hidden.pud", "farscape.pud");
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(48);
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
      if (entry.is_regular_file() && !entry.is_symlink()) {
        fs::last_write_time(entry.path(), longAgo);
        before_[entry.path().string()] = {readFile(entry.path().string()), longAgo};
      }
    }
    // Entered but not listed, not even by its owner: the run is refused the
    // listing whether it runs as nobody (the tests run as root) or as the
    // owner, and the test still reads the map inside by its path.
    fs::permissions(folder.path() / "pack/locked", fs::perms(0300));
  }

  DetachedRun run(std::vector<std::string> arguments) {
    DetachedOptions o;
    o.arguments = std::move(arguments);
    o.workingDirectory = folder.path();
    // Root may read a folder whatever its permissions, so pack/locked would not fail in a run as
    // root.
    o.unprivileged = true;
    return runDetached(PELMORA_PROGRAM, o);
  }

  // The files that differ from how they were made, by their paths below the
  // test's folder, and those whose time changed.
  std::vector<std::string> changedFiles() const {
    std::vector<std::string> changed;
    // The record is sorted by path, so the result has a fixed order that tests can compare
    // directly. Files added after SetUp are not in it.
    for (const auto& [path, was] : before_) {
      if (readFile(path) != was.bytes || fs::last_write_time(path) != was.time) {
        changed.push_back(fs::relative(path, folder.path()).string());
      }
    }
    return changed;
  }

 private:
  struct Was {
    std::string bytes;
    fs::file_time_type time;
  };
  // Makes one level, so a parent must be made before its children. The permissions are set in a
  // second step because the umask cuts those given at creation, and the program may run as another
  // user.
  void makeFolder(const std::string& name) {
    fs::create_directory(folder.path() / name);
    fs::permissions(folder.path() / name, fs::perms::all);
  }
  void addFile(const std::string& name, const std::string& bytes) {
    folder.write(name, bytes);
    fs::permissions(folder.path() / name, fs::perms(0666));
  }
  void addMap(const std::string& name, const std::string& from) {
    addFile(name, readFile(std::string(PELMORA_MAPS_DIR) + "/" + from));
  }

  std::map<std::string, Was> before_;
};

// Within a folder its own maps come before those of its subfolders: linked.pud stands before
// deep/swamp.pud. The linked map is listed, but the linked folder is not walked, or o.pud would
// appear a second time.
const std::string Listed =
    "CASTLE~1.PUD  Forest     pack/Alpha Maps/Castle 1 on 1.pud\n"
    "ICE.PUD       Winter     pack/Alpha Maps/ICE.PUD\n"
    "LINKED.PUD    Forest     pack/Beta/linked.pud\n"
    "SWAMP.PUD     Swampland  pack/Beta/deep/swamp.pud\n";

// An unreadable folder counts as one failure, whatever it holds. Either line makes the exit status
// 1, though the other maps are still handled.
const std::string Failures =
    "pelmora: pack/Beta/notes.pud: not a map file\n"
    "pelmora: pack/locked: Permission denied\n";

// The preview and the real run are both held to this text, so a dry run must promise exactly what
// the change then does.
const std::string Changes =
    "pack/Alpha Maps/Castle 1 on 1.pud: Forest -> Winter\n"
    "pack/Alpha Maps/ICE.PUD: Winter, unchanged\n"
    "pack/Beta/linked.pud: Forest -> Winter\n"
    "pack/Beta/deep/swamp.pud: Swampland -> Winter\n";

TEST_F(MapPack, WithoutRecursionAFolderOfFoldersHasNoMapsAndSaysWhere) {
  for (const char* action : {"-l", "-twinter"}) {
    const DetachedRun shallow = run({action, "pack"});
    EXPECT_EQ(shallow.status, exitedWith(1)) << action;
    EXPECT_EQ(shallow.out, "") << action;
    EXPECT_EQ(shallow.err,
              "pelmora: pack: no map files in this folder (the folders in it are walked with "
              "-R)\n")
        << action;
  }
  // This folder has no folders in it, so the hint about -R is left out.
  EXPECT_EQ(run({"-l", "pack/empty"}).err, "pelmora: pack/empty: no map files in this folder\n");
  EXPECT_TRUE(changedFiles().empty());
}

TEST_F(MapPack, IsListedPreviewedAndChangedWhole) {
  const DetachedRun listed = run({"-l", "-R", "pack"});
  EXPECT_EQ(listed.status, exitedWith(1));
  EXPECT_EQ(listed.out, Listed);
  EXPECT_EQ(listed.err, Failures);

  // The preview has to come before the real change, after which all four maps would already be
  // Winter. It uses the long options and the real run the short ones, so both spellings are
  // covered.
  const DetachedRun preview = run({"--terrain=winter", "--recursive", "--dry-run", "pack"});
  EXPECT_EQ(preview.status, exitedWith(1));
  EXPECT_EQ(preview.out, Changes);
  // Four maps could be read, 3 to change and 1 already Winter. The 2 failures are notes.pud and
  // the locked folder.
  EXPECT_EQ(preview.err, Failures +
                             "pelmora: 3 maps would change to Winter, 1 already Winter, "
                             "2 failed\n");
  EXPECT_TRUE(changedFiles().empty()) << "a dry run wrote";

  // The two adjacent literals join into the single argument "winter".
  const DetachedRun changed = run({"-R", "-t",
                                   "w"
                                   "inter",
                                   "pack"});
  EXPECT_EQ(changed.status, exitedWith(1));
  EXPECT_EQ(changed.out, Changes);
  EXPECT_EQ(changed.err, Failures +
                             "pelmora: 3 maps changed to Winter, 1 already Winter, "
                             "2 failed\n");
  // ICE.PUD is absent, so a map that already has the terrain is not even rewritten. outside/o.pud
  // is present, so the write went through the link; had a new file replaced the link, its target
  // would be unchanged.
  EXPECT_EQ(changedFiles(), (std::vector<std::string>{"outside/o.pud",
                                                      "pack/Alpha Maps/Castle 1 "
                                                      "on 1.pud",
                                                      "pack/Beta/deep/swamp.pud"}));
}

// A map reached by several ways (a link in the pack to another of its maps,
// that map named again, a folder named again) is changed once and counted
// once, under the path that reached it first; so is a file that is no map.
TEST_F(MapPack, AMapReachedTwiceIsChangedAndCountedOnce) {
  fs::create_symlink("../Alpha Maps/Castle 1 on 1.pud", folder.path() / "pack/Beta/twin.pud");
  const DetachedRun changed =
      run({"-t", "winter", "-R", "pack", "pack/Alpha Maps/Castle 1 on 1.pud", "pack/Beta"});
  EXPECT_EQ(changed.status, exitedWith(1));
  EXPECT_EQ(changed.out, Changes);
  EXPECT_EQ(changed.err,
            Failures + "pelmora: 3 maps changed to Winter, 1 already Winter, 2 failed\n");
  EXPECT_EQ(changedFiles(),
            (std::vector<std::string>{"outside/o.pud", "pack/Alpha Maps/Castle 1 on 1.pud",
                                      "pack/Beta/deep/swamp.pud"}));
}

TEST_F(MapPack, TerrainNamesTakeAnyUniqueStart) {
  const DetachedRun swamp = run({"-t", "SWAMP", "-n", "pack/Alpha Maps"});
  EXPECT_EQ(swamp.status, exitedWith(0));
  EXPECT_EQ(swamp.out,
            "pack/Alpha Maps/Castle 1 on 1.pud: Forest -> Swampland, 7 cells Swampland lacks\n"
            "pack/Alpha Maps/ICE.PUD: Winter -> Swampland\n");
  const DetachedRun ambiguous = run({"-t", "W", "pack"});
  EXPECT_EQ(ambiguous.status, exitedWith(2));
  EXPECT_TRUE(
      ambiguous.err.starts_with("pelmora: ambiguous terrain type 'W': winter or wasteland\n"))
      << ambiguous.err;
  EXPECT_TRUE(changedFiles().empty());
}

// --long adds what each map says of itself, from its own sections: its
// size, its player slots, the terrains whose tiles it fits (farscape uses
// coasts that Swampland lacks) and its description, quoted as one word; ?
// for what a map's sections do not tell.
TEST_F(MapPack, LongListingShowsWhatEachMapSaysOfItself) {
  std::string bare(300, '\x55');
  bare.replace(0, 16, std::string("TYPE\x10\0\0\0WAR2 MAP", 16));
  bare.replace(98, 10, std::string("ERA \x02\0\0\0\0\0", 10));
  folder.write("pack/Alpha Maps/bare.pud", bare);
  std::string odd = readFile(std::string(PELMORA_MAPS_DIR) + "/ambush.pud");
  odd.replace(42, 9, "It's \x1b[2J");  // the DESC text, at 42
  folder.write("pack/Alpha Maps/odd.pud", odd);
  const DetachedRun listed = run({"-l", "--long", "pack/Alpha Maps"});
  EXPECT_EQ(listed.status, exitedWith(0)) << listed.err;
  EXPECT_EQ(
      listed.out,
      "CASTLE~1.PUD  Forest     96x96    8  123-  'Left Verse Right'  pack/Alpha Maps/Castle 1 "
      "on 1.pud\n"
      "ICE.PUD       Winter     128x128  4  1234  'Four islands'  pack/Alpha Maps/ICE.PUD\n"
      "BARE.PUD      Forest     ?        ?  ?     ?  pack/Alpha Maps/bare.pud\n"
      "ODD.PUD       Forest     64x64    3  1234  'It'\\''s '$'\\e''[2Jbush'  pack/Alpha "
      "Maps/odd.pud\n");
  EXPECT_EQ(run({"-t", "winter", "--long", "pack"}).status, exitedWith(2));
}

// --check reads every map of the pack and names each problem; the pack's
// maps are sound, its file that is no map and its folder that may not be
// read are named as the listing names them, and nothing is written.
TEST_F(MapPack, CheckNamesEachProblemOfEveryMap) {
  const DetachedRun sound = run({"--check", "-R", "pack"});
  EXPECT_EQ(sound.status, exitedWith(1));
  EXPECT_EQ(sound.out, "");
  EXPECT_EQ(sound.err, Failures + "pelmora: 4 maps checked, 0 with problems, 2 failed\n");
  EXPECT_EQ(run({"--check", "pack/Alpha Maps"}).status, exitedWith(0));

  // ERA 0 beside ERAX 3, and a last section whose length runs past the end.
  std::string swamp = readFile(folder.file("pack/Beta/deep/swamp.pud"));
  swamp[106] = 0;
  folder.write("pack/Beta/deep/swamp.pud", swamp + std::string("SIGN\x40\0\0\0", 8));
  const DetachedRun damaged = run({"--check", "-R", "pack/Beta"});
  EXPECT_EQ(damaged.status, exitedWith(1));
  EXPECT_EQ(damaged.out,
            "pack/Beta/deep/swamp.pud: damaged section table: a length runs past the end of the "
            "file\n"
            "pack/Beta/deep/swamp.pud: ERA word 0 (Forest) disagrees with ERAX word 3 "
            "(Swampland)\n");
  EXPECT_EQ(damaged.err,
            "pelmora: pack/Beta/notes.pud: not a map file\n"
            "pelmora: 2 maps checked, 1 with problems, 1 failed\n");
  EXPECT_EQ(changedFiles(), std::vector<std::string>{"pack/Beta/deep/swamp.pud"});
}

}  // namespace
}  // namespace pelmora::e2e
