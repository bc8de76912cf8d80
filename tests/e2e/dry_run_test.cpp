// The dry run of a change foretells the change: run on the same maps, by the
// same user, it names the same maps as refused, for the same reasons, and
// ends with the same status, while it changes no byte and no time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/detached_run.hpp"
#include "e2e/program_fixture.hpp"
#include "e2e/unique_fd.hpp"
#include "e2e/write_watch.hpp"

namespace pelmora::e2e {
namespace {

namespace fs = std::filesystem;

// A file's bytes and the time of its last change, to the nanosecond.
struct FileState {
  std::string bytes;
  std::int64_t changedAt = 0;
  bool operator==(const FileState&) const = default;
};

FileState stateOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FileState{};
  return FileState{readFile(path), st.st_mtim.tv_sec * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// The last line of a batch that counts its maps says "changed to" for a
// change and "would change to" for a dry run; every other line is the same.
std::string asTheChangeSaysIt(std::string err) {
  const std::string foretold = " would change to ";
  const std::size_t at = err.find(foretold);
  if (at != std::string::npos) err.replace(at, foretold.size(), " changed to ");
  return err;
}

class DryRun : public ProgramTest {
 protected:
  DryRun() {
    fs::permissions(folder.path(), fs::perms(0755));  // for nobody to enter
  }

  DetachedRun run(std::vector<std::string> arguments) {
    DetachedOptions o;
    o.arguments = std::move(arguments);
    o.workingDirectory = folder.path();
    o.unprivileged = true;
    return runDetached(PELMORA_PROGRAM, o);
  }

  // Every file under the test's folder, with its state.
  std::map<std::string, FileState> files() const {
    std::map<std::string, FileState> states;
    // A folder that may not be entered is looked into by its test itself.
    for (const auto& entry : fs::recursive_directory_iterator(
             folder.path(), fs::directory_options::skip_permission_denied)) {
      if (entry.is_regular_file()) states[entry.path().string()] = stateOf(entry.path().string());
    }
    return states;
  }

  // `-t TYPE -n` and then `-t TYPE` on `paths`, as nobody: the dry run
  // changes nothing, and says and ends as the change then does, which is
  // as `out`, `err` and `status` expect.
  void expectForetold(const std::vector<std::string>& paths, const std::string& type,
                      const std::string& out, const std::string& err, int status) {
    std::vector<std::string> dry = {"-t", type, "-n"};
    dry.insert(dry.end(), paths.begin(), paths.end());
    std::vector<std::string> real = {"-t", type};
    real.insert(real.end(), paths.begin(), paths.end());

    const std::map<std::string, FileState> before = files();
    WriteWatch watch(folder.path());
    for (const auto& entry : fs::recursive_directory_iterator(
             folder.path(), fs::directory_options::skip_permission_denied)) {
      if (entry.is_directory()) watch.watch(entry.path());
    }
    ASSERT_TRUE(watch.watching());
    const DetachedRun foretold = run(dry);
    EXPECT_FALSE(watch.sawWrites()) << "the dry run opened a file for writing";
    EXPECT_TRUE(files() == before) << "the dry run changed a file";
    const DetachedRun done = run(real);
    EXPECT_EQ(foretold.status, done.status) << foretold.err;
    EXPECT_EQ(foretold.out, done.out);
    EXPECT_EQ(asTheChangeSaysIt(foretold.err), done.err);
    EXPECT_EQ(done.status, exitedWith(status));
    EXPECT_EQ(done.out, out);
    EXPECT_EQ(done.err, err);
  }
};

// Beside a map that may be written, and files that may not be written
// either but would be refused all the same: one that is no map, and one
// whose terrain word names no terrain.
TEST_F(DryRun, RefusesAMapThatMayNotBeWritten) {
  const std::string map = copyMap("farscape.pud", "ro.pud");
  const std::string notes = folder.write("notes.pud", std::string(200, 'n'));
  std::string unknownWord = readFile(map);
  unknownWord[106] = 7;
  const std::string odd = folder.write("odd.pud", unknownWord);
  fs::permissions(copyMap("farscape.pud", "rw.pud"), fs::perms(0666));
  for (const std::string& path : {map, notes, odd}) fs::permissions(path, fs::perms(0444));
  const FileState before = stateOf(map);
  expectForetold({"ro.pud", "rw.pud", "notes.pud", "odd.pud"}, "winter",
                 "rw.pud: Forest -> Winter\n",
                 "pelmora: ro.pud: Permission denied\n"
                 "pelmora: notes.pud: not a map file\n"
                 "pelmora: odd.pud: Permission denied\n"
                 "pelmora: 1 map changed to Winter, 0 already Winter, 3 failed\n",
                 1);
  EXPECT_TRUE(stateOf(map) == before);
}

// Held as a change holds it, by another process: this test.
TEST_F(DryRun, RefusesAMapThatAnotherProgramHolds) {
  const std::string forest = copyMap("farscape.pud", "held.pud");
  const std::string winter = copyMap("islands.pud", "ice.pud");
  std::vector<UniqueFd> holds;
  for (const std::string& map : {forest, winter}) {
    fs::permissions(map, fs::perms(0666));
    holds.emplace_back(::open(map.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(holds.back().get(), LOCK_EX | LOCK_NB), 0);
  }
  const FileState forestBefore = stateOf(forest);
  const FileState winterBefore = stateOf(winter);
  // Even one that has the terrain already: what it holds may be about to
  // change.
  expectForetold({"held.pud", "ice.pud"}, "winter", "",
                 "pelmora: held.pud: held by another program\n"
                 "pelmora: ice.pud: held by another program\n"
                 "pelmora: 0 maps changed to Winter, 0 already Winter, 2 failed\n",
                 1);
  EXPECT_TRUE(stateOf(forest) == forestBefore);
  EXPECT_TRUE(stateOf(winter) == winterBefore);
}

TEST_F(DryRun, RefusesAMapInAFolderThatCannotBeEntered) {
  fs::create_directory(folder.path() / "closed");
  const std::string map = copyMap("farscape.pud", "closed/map.pud");
  fs::permissions(map, fs::perms(0666));
  const FileState before = stateOf(map);
  fs::permissions(folder.path() / "closed", fs::perms(0666));
  expectForetold({"closed/map.pud"}, "winter", "", "pelmora: closed/map.pud: Permission denied\n",
                 1);
  fs::permissions(folder.path() / "closed", fs::perms::owner_all);
  EXPECT_TRUE(stateOf(map) == before);
}

// A map that has the terrain already needs no write, so it is no failure
// that it may not be written: in a folder of maps that may only be read,
// those are left as they are, and only the others are refused.
TEST_F(DryRun, LeavesTheMapsThatNeedNoWriteWhereNoneMayBeWritten) {
  fs::create_directory(folder.path() / "pack");
  for (const char* name : {"a.pud", "c.pud"}) copyMap("farscape.pud", std::string("pack/") + name);
  for (const char* name : {"b.pud", "d.pud", "e.pud"}) {
    copyMap("islands.pud", std::string("pack/") + name);
  }
  for (const auto& entry : fs::directory_iterator(folder.path() / "pack")) {
    fs::permissions(entry.path(), fs::perms(0444));
  }
  fs::permissions(folder.path() / "pack", fs::perms(0555));
  expectForetold({"pack"}, "forest",
                 "pack/a.pud: Forest, unchanged\n"
                 "pack/c.pud: Forest, unchanged\n",
                 "pelmora: pack/b.pud: Permission denied\n"
                 "pelmora: pack/d.pud: Permission denied\n"
                 "pelmora: pack/e.pud: Permission denied\n"
                 "pelmora: 0 maps changed to Forest, 2 already Forest, 3 failed\n",
                 1);
  expectForetold({"pack/a.pud"}, "forest", "pack/a.pud: Forest, unchanged\n", "", 0);
  fs::permissions(folder.path() / "pack", fs::perms::owner_all);
}

}  // namespace
}  // namespace pelmora::e2e
