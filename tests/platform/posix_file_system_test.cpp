// What a dry run asks of the file system, without writing: whether an open
// for writing would be allowed, and whether another holds a file.

#include "platform/linux/posix_file_system.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.hpp"

namespace pelmora {
namespace {

namespace fs = std::filesystem;

// Whoever runs it (root may write a file of mode 0444, and enter a folder
// of mode 0644), the answer is the open's own: its refusal, in its kind and
// its number, or none.
TEST(PosixFiles, WriteAccessIsAnsweredAsTheOpenForWritingWouldBe) {
  testing::TempFolder folder;
  folder.write("rw.pud", "x");
  folder.write("ro.pud", "x");
  fs::permissions(folder.file("ro.pud"), fs::perms(0444));
  fs::create_directory(folder.path() / "closed");
  folder.write("closed/map.pud", "x");
  fs::permissions(folder.path() / "closed", fs::perms(0644));
  PosixFileSystem files;
  for (const std::string name : {"rw.pud", "ro.pud", "closed/map.pud", "none.pud", "none/x.pud"}) {
    const std::string path = folder.file(name);
    const CheckResult asked = files.writeAccess(path);
    const OpenResult opened = files.open(path, Access::ReadWrite);
    EXPECT_EQ(asked.error, opened.error) << name;
    EXPECT_EQ(asked.code, opened.code) << name;
    if (opened.error == SysError::None) files.close(opened.handle);
  }
  EXPECT_EQ(files.writeAccess(folder.file("rw.pud")).error, SysError::None);
  EXPECT_EQ(files.writeAccess(folder.file("none.pud")).error, SysError::FileNotFound);
  fs::permissions(folder.path() / "closed", fs::perms::owner_all);
}

// The probe meets the lock of a change, made through another open, and
// leaves nothing held: a change may lock the file right after it.
TEST(PosixFiles, TheLockProbeSeesAChangesLockAndHoldsNothing) {
  testing::TempFolder folder;
  const std::string map = folder.write("map.pud", "x");
  PosixFileSystem files;
  const OpenResult looking = files.open(map, Access::ReadOnly);
  const OpenResult changing = files.open(map, Access::ReadWrite);
  ASSERT_EQ(looking.error, SysError::None);
  ASSERT_EQ(changing.error, SysError::None);
  EXPECT_EQ(files.probeLock(looking.handle), SysError::None);
  EXPECT_EQ(files.lockExclusive(changing.handle), SysError::None);
  EXPECT_EQ(files.probeLock(looking.handle), SysError::SharingViolation);
  files.close(changing.handle);
  EXPECT_EQ(files.probeLock(looking.handle), SysError::None);
  files.close(looking.handle);
}

}  // namespace
}  // namespace pelmora
