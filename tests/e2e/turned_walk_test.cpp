// Walks that someone tries to turn: a folder swapped for a link to a folder
// outside the tree while the walk is under way, and a folder that is its
// own child, both made for real by the tests' FUSE file system.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/detached_run.hpp"
#include "e2e/program_fixture.hpp"
#include "support/fault_mount.hpp"

namespace pelmora::e2e {
namespace {

namespace fs = std::filesystem;

std::string realMap(const std::string& name) {
  return readFile(std::string(PELMORA_MAPS_DIR) + "/" + name);
}

// A pack in the backing folder of the fault file system, walked in its
// mount.
class TurnedWalk : public ProgramTest {
 protected:
  void SetUp() override {
    if (auto why = testing::fuseMissing()) GTEST_SKIP() << *why;
    fs::create_directories(folder.path() / "backing/pack/sub");
    folder.write("backing/pack/a.pud", realMap("farscape.pud"));
    folder.write("backing/pack/sub/b.pud", realMap("ambush.pud"));
  }
  void TearDown() override { mount.reset(); }

  void mountWith(const std::vector<std::string>& faults) {
    mount = std::make_unique<testing::FaultMount>(folder.path() / "backing", folder.path() / "mnt",
                                                  faults);
    if (mount->failure()) GTEST_SKIP() << *mount->failure();
  }

  DetachedRun run(std::vector<std::string> arguments) {
    DetachedOptions o;
    o.arguments = std::move(arguments);
    o.workingDirectory = folder.path() / "mnt";
    return runDetached(PELMORA_PROGRAM, o);
  }

  std::unique_ptr<testing::FaultMount> mount;
};

// The pack's folder zz is replaced by a link to a folder outside the pack
// once the pack has been listed (and zz told as a folder), before the walk
// comes to zz. The walk does not go through the link: the map outside
// keeps every byte, and zz is named as no longer a folder.
TEST_F(TurnedWalk, AFolderSwappedForALinkMidWalkIsNotEntered) {
  fs::create_directories(folder.path() / "backing/pack/zz");
  folder.write("backing/pack/zz/inside.pud", realMap("farscape.pud"));
  fs::create_directories(folder.path() / "victim");
  const std::string secret = folder.write("victim/secret.pud", realMap("islands.pud"));
  const std::string was = readFile(secret);
  mountWith({"--swap-when-listed=/pack/zz:" + (folder.path() / "victim").string()});
  if (IsSkipped()) return;

  const DetachedRun changed = run({"-t", "winter", "-R", "pack"});
  EXPECT_TRUE(readFile(secret) == was) << "the map outside the pack was changed";
  EXPECT_EQ(changed.status, exitedWith(1));
  EXPECT_EQ(changed.out,
            "pack/a.pud: Forest -> Winter\n"
            "pack/sub/b.pud: Forest -> Winter\n");
  EXPECT_EQ(changed.err,
            "pelmora: pack/zz: no longer a folder, not entered\n"
            "pelmora: 2 maps changed to Winter, 0 already Winter, 1 failed\n");
}

// pack/again is pack itself. Each map is listed and changed once, and the
// loop is named where the walk would have gone round it.
TEST_F(TurnedWalk, AFolderLoopIsNamedAndNotEntered) {
  mountWith({"--self-child=/pack/again"});
  if (IsSkipped()) return;
  const std::string loop = "pelmora: pack/again: file system loop detected\n";

  const DetachedRun listed = run({"-l", "-R", "pack"});
  EXPECT_EQ(listed.status, exitedWith(1));
  EXPECT_EQ(listed.out,
            "A.PUD         Forest     pack/a.pud\n"
            "B.PUD         Forest     pack/sub/b.pud\n");
  EXPECT_EQ(listed.err, loop);

  const DetachedRun changed = run({"-t", "winter", "-R", "pack"});
  EXPECT_EQ(changed.status, exitedWith(1));
  EXPECT_EQ(changed.out,
            "pack/a.pud: Forest -> Winter\n"
            "pack/sub/b.pud: Forest -> Winter\n");
  EXPECT_EQ(changed.err, loop + "pelmora: 2 maps changed to Winter, 0 already Winter, 1 failed\n");
}

}  // namespace
}  // namespace pelmora::e2e
