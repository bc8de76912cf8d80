// A change that fits a map's cells writes the whole new map beside the old
// one and renames it over it: all or nothing, in a folder that may be
// written, whatever ends the program on the way.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/detached_run.hpp"
#include "e2e/program_fixture.hpp"
#include "support/fault_mount.hpp"

namespace pelmora::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// farscape.pud has 7 cells whose codes Swampland lacks.
std::string forestMap() {
  return readFile(std::string(PELMORA_MAPS_DIR) + "/farscape.pud");
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The map may be written but its folder may not: a fitting is refused with
// a line that names the folder, and nothing is left in it; a map that needs
// no fitting is changed where it is, as without --fit.
TEST_F(ProgramTest, AFolderThatMayNotBeWrittenRefusesTheFittingAlone) {
  const fs::path maps = folder.path() / "maps";
  fs::create_directory(maps);
  const std::string forest = forestMap();
  const std::string fits = readFile(std::string(PELMORA_MAPS_DIR) + "/ambush.pud");
  folder.write("maps/needs.pud", forest);
  folder.write("maps/fits.pud", fits);
  fs::permissions(maps / "needs.pud", fs::perms(0666));
  fs::permissions(maps / "fits.pud", fs::perms(0666));
  fs::permissions(maps, fs::perms(0555));
  fs::permissions(folder.path(), fs::perms(0755));

  DetachedOptions o;
  o.arguments = {"-t", "swamp", "--fit", "maps/needs.pud", "maps/fits.pud"};
  o.workingDirectory = folder.path();
  o.unprivileged = true;
  const DetachedRun run = runDetached(PELMORA_PROGRAM, o);
  fs::permissions(maps, fs::perms(0755));
  EXPECT_EQ(run.status, exitedWith(1));
  EXPECT_EQ(run.out, "maps/fits.pud: Forest -> Swampland\n");
  EXPECT_EQ(run.err,
            "pelmora: maps/needs.pud: its folder may not be written: Permission denied\n"
            "pelmora: 1 map changed to Swampland, 0 already Swampland, 1 failed\n");
  EXPECT_TRUE(readFile((maps / "needs.pud").string()) == forest);
  EXPECT_EQ(readFile((maps / "fits.pud").string())[106], 3);
  EXPECT_EQ(namesIn(maps), (std::vector<std::string>{"fits.pud", "needs.pud"}));
}

// A map of the terrain already that may not be written is left unchanged
// by a change, but one that needs its cells fitted needs a write all the
// same: with --fit it is refused as the write would be, dry run or not.
TEST_F(ProgramTest, AMapThatMayNotBeWrittenIsNotFittedAndSaysWhy) {
  std::string swamp = forestMap();
  swamp[106] = 3;
  const std::string map = folder.write("swamp.pud", swamp);
  fs::permissions(map, fs::perms(0444));
  fs::permissions(folder.path(), fs::perms(0755));
  const auto run = [&](std::vector<std::string> arguments) {
    DetachedOptions o;
    o.arguments = std::move(arguments);
    o.workingDirectory = folder.path();
    o.unprivileged = true;
    return runDetached(PELMORA_PROGRAM, o);
  };
  const DetachedRun plain = run({"-t", "swamp", "swamp.pud"});
  EXPECT_EQ(plain.status, exitedWith(0));
  EXPECT_EQ(plain.out, "swamp.pud: Swampland, unchanged, 7 cells Swampland lacks\n");
  for (const bool dryRun : {false, true}) {
    std::vector<std::string> arguments{"-t", "swamp", "--fit", "swamp.pud"};
    if (dryRun) arguments.push_back("-n");
    const DetachedRun fitted = run(arguments);
    EXPECT_EQ(fitted.status, exitedWith(1));
    EXPECT_EQ(fitted.out, "");
    EXPECT_EQ(fitted.err, "pelmora: swamp.pud: Permission denied\n");
  }
  EXPECT_TRUE(readFile(map) == swamp);
}

// The new map's first write is held in the file system, and the program
// is ended meanwhile. A kill, which nothing can hold back, leaves the old
// map whole; an end that the program may take in later comes once the new
// map has the name, and leaves the new map whole, with nothing beside it.
struct EndCase {
  const char* name;
  int signal;
  bool changed;
};

class EndWhileTheNewMapIsWritten : public ProgramTest,
                                   public ::testing::WithParamInterface<EndCase> {
 protected:
  void SetUp() override {
    if (auto why = testing::fuseMissing()) GTEST_SKIP() << *why;
  }
  void TearDown() override {
    session.reset();
    mount.reset();
  }
  std::unique_ptr<testing::FaultMount> mount;
};

TEST_P(EndWhileTheNewMapIsWritten, LeavesTheOldMapOrTheNewOneWhole) {
  const EndCase& c = GetParam();
  const std::string before = forestMap();
  fs::create_directories(folder.path() / "backing");
  folder.write("backing/MAP.PUD", before);
  const fs::path marker = folder.path() / "held";
  // Only the new map is written from its start: the old one's change would
  // be a write at 106.
  mount = std::make_unique<testing::FaultMount>(
      folder.path() / "backing", folder.path() / "mnt",
      std::vector<std::string>{"--hold-writes-at=0", "--hold-marker=" + marker.string()});
  if (mount->failure()) GTEST_SKIP() << *mount->failure();

  PtyOptions o = options();
  o.workingDirectory = folder.path() / "mnt";
  o.arguments = {"--terrain=swamp", "--fit", "MAP.PUD"};
  start(o);
  ASSERT_TRUE(session->waitFor([&] { return fs::exists(marker); }, "the held write"));
  session->kill(c.signal);
  const auto status = session->waitExit(5000ms);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, killedBy(c.signal));

  const std::string after = readFile(folder.file("backing/MAP.PUD"));
  ASSERT_EQ(after.size(), before.size());
  if (c.changed) {
    EXPECT_EQ(after[106], 3);
    EXPECT_NE(after.substr(120), before.substr(120));  // the fitted cells
    // The file system itself keeps the old map, still open as the program
    // ends, under a hidden name of its own until the last close; the new
    // map's own file is gone.
    for (const std::string& name : namesIn(folder.path() / "backing")) {
      EXPECT_TRUE(name == "MAP.PUD" || name.starts_with(".fuse_hidden")) << name;
    }
  } else {
    EXPECT_TRUE(after == before);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndWhileTheNewMapIsWritten,
                         ::testing::Values(EndCase{"Killed", SIGKILL, false},
                                           EndCase{"Terminated", SIGTERM, true},
                                           EndCase{"Interrupted", SIGINT, true}),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace pelmora::e2e
