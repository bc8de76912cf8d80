// The whole-file replace of the system's file system, on a real disk: the
// new file takes the name with the old one's mode and owner, and whatever
// goes wrong, nothing is left beside the map and the map is as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "support/host_file_system.hpp"
#include "support/temp_folder.hpp"
#include "support/unprivileged.hpp"

namespace pelmora {
namespace {

using testing::readFile;

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

class WholeReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    map = folder.write("map.pud", "old bytes");
    opened = files.open(map, Access::ReadWrite);
    ASSERT_EQ(opened.error, SysError::None);
  }
  void TearDown() override { files.close(opened.handle); }

  TransferResult replace(const std::string& bytes, const std::string& path = {}) {
    return files.replaceWhole(path.empty() ? map : path, opened.handle, bytesOf(bytes));
  }

  // Opens and replaces the map as the user nobody: 0 when the replace ends
  // with `expected`, 10 when the open fails, 11 for any other end.
  int replacedAsNobody(SysError expected) {
    return testing::exitStatusOfUnprivileged([&] {
      testing::HostFileSystem theirs;
      const OpenResult mine = theirs.open(map, Access::ReadWrite);
      if (mine.error != SysError::None) return 10;
      const TransferResult put = theirs.replaceWhole(map, mine.handle, bytesOf("new"));
      theirs.close(mine.handle);
      return put.error == expected ? 0 : 11;
    });
  }

  testing::TempFolder folder;
  testing::HostFileSystem files;
  std::string map;
  OpenResult opened;
};

TEST_F(WholeReplace, TheNewFileTakesTheNameWithTheOldModeAndNothingIsLeftBeside) {
  ASSERT_EQ(::chmod(map.c_str(), 0604), 0);
  const struct stat before = statOf(map);
  const TransferResult put = replace("new bytes, longer than the old");
  EXPECT_EQ(put.error, SysError::None);
  EXPECT_EQ(put.count, 30u);
  EXPECT_EQ(readFile(map), "new bytes, longer than the old");
  const struct stat after = statOf(map);
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"map.pud"});
  // The handle still holds the old file, which no name leads to now.
  EXPECT_FALSE(files.pathLeadsTo(map, opened.identity));
}

// Only root may give a file away; a map that root changes for another user
// stays that user's.
TEST_F(WholeReplace, TheOwnerIsKeptWhereTheSystemAllows) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file that another user owns";
  ASSERT_EQ(::chown(map.c_str(), 65534, 65534), 0);
  EXPECT_EQ(replace("new").error, SysError::None);
  EXPECT_EQ(statOf(map).st_uid, 65534u);
  EXPECT_EQ(statOf(map).st_gid, 65534u);
}

// Anybody else may not give a file away: a map of root's that nobody may
// write, in a folder nobody may write, becomes nobody's, with its mode.
TEST_F(WholeReplace, AMapOfAnotherOwnerBecomesTheChangersWhereTheSystemSaysNo) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file that another user owns";
  ASSERT_EQ(::chmod(map.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
  const int status = replacedAsNobody(SysError::None);
  ::chmod(folder.path().c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readFile(map), "new");
  EXPECT_EQ(statOf(map).st_uid, 65534u);
  EXPECT_EQ(statOf(map).st_mode & 07777, 0666u);
}

TEST_F(WholeReplace, ALinkToTheMapKeepsLeadingToItsNewBytes) {
  const std::string link = folder.file("link.pud");
  ASSERT_EQ(::symlink("map.pud", link.c_str()), 0);
  EXPECT_EQ(replace("new", link).error, SysError::None);
  EXPECT_EQ(readFile(map), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"link.pud", "map.pud"}));
}

TEST_F(WholeReplace, AMapReplacedByAnotherProgramMeanwhileIsNotPutAside) {
  const std::string other = folder.write("other", "another program's map");
  std::filesystem::rename(other, map);
  EXPECT_EQ(replace("new").error, SysError::SharingViolation);
  EXPECT_EQ(readFile(map), "another program's map");
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"map.pud"});
}

TEST_F(WholeReplace, AFolderThatMayNotBeWrittenRefusesAndKeepsEverything) {
  ASSERT_EQ(::chmod(map.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
  const int status = replacedAsNobody(SysError::AccessDenied);
  ::chmod(folder.path().c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readFile(map), "old bytes");
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"map.pud"});
}

}  // namespace
}  // namespace pelmora
