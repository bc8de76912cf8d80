#include "platform/windows/windows_file_system.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "failure/run_time_failure.hpp"
#include "mapfile/file_service.hpp"
#include "platform/windows/wide_text.hpp"
#include "support/failure_of.hpp"
#include "support/temp_folder.hpp"
#include "support/working_directory.hpp"

namespace pelmora {
namespace {

using testing::failureOf;

std::string hostForm(const std::filesystem::path& path) {
  std::string s = windows::narrowed(path.wstring());
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

class WindowsFiles : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return hostForm(folder.path()) + "/" + name; }

  testing::TempFolder folder;
  WindowsFileSystem files;
};

// Opened through \\?\ paths, the names that the system keeps for devices
// are files like any other inside a folder.
TEST_F(WindowsFiles, DeviceNamesInsideAFolderAreFiles) {
  for (const std::string name : {"NUL", "con.pud", "AUX", "com1.txt", "nul.txt"}) {
    SCOPED_TRACE(name);
    const HANDLE made = CreateFileW(systemPath(at(name)).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    EXPECT_EQ(files.status(at(name)).kind, EntryKind::Regular);
    const OpenResult opened = files.open(at(name), Access::ReadWrite);
    ASSERT_EQ(opened.error, SysError::None);
    EXPECT_FALSE(opened.characterDevice);
    const std::uint8_t bytes[] = {'o', 'k'};
    EXPECT_EQ(files.writeAt(opened.handle, 0, bytes, 2).count, 2u);
    std::uint8_t back[2] = {};
    EXPECT_EQ(files.readAt(opened.handle, 0, back, 2).count, 2u);
    EXPECT_EQ(back[1], 'k');
    files.close(opened.handle);
  }
  const DirectoryListing listing = files.listDirectory(hostForm(folder.path()));
  EXPECT_EQ(listing.error, SysError::None);
  EXPECT_EQ(listing.names.size(), 5u);
  // Removed the same way, since the folder's own clean-up would take them
  // for devices.
  for (const std::string& name : listing.names) DeleteFileW(systemPath(at(name)).c_str());
}

TEST_F(WindowsFiles, RefusalsAreTheirKinds) {
  folder.write("map.pud", "x");
  EXPECT_EQ(files.open(at("none.pud"), Access::ReadOnly).error, SysError::FileNotFound);
  EXPECT_EQ(files.open(at("nodir/none.pud"), Access::ReadOnly).error, SysError::PathNotFound);
  EXPECT_EQ(files.open(hostForm(folder.path()), Access::ReadOnly).error, SysError::AccessDenied);
  EXPECT_EQ(files.status(at("none.pud")).error, SysError::FileNotFound);
  EXPECT_EQ(files.status(hostForm(folder.path())).kind, EntryKind::Directory);

  // Held by another open that shares nothing: a sharing violation, which the
  // file service tells apart from a plain denial.
  const HANDLE held = CreateFileW(systemPath(at("map.pud")).c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(files.open(at("map.pud"), Access::ReadWrite).error, SysError::SharingViolation);
  FileService service(files);
  EXPECT_EQ(failureOf([&] { service.OpenForUpdate(at("map.pud"), MapFile); }),
            FailureKind::PermissionDenied);
  CloseHandle(held);
  service.OpenForUpdate(at("map.pud"), MapFile);
  service.Close(MapFile);
}

// The lock holds off another copy of the program, not other readers.
TEST_F(WindowsFiles, TheLockBarsOnlyAnotherLock) {
  folder.write("map.pud", std::string(200, 'a'));
  const OpenResult first = files.open(at("map.pud"), Access::ReadWrite);
  const OpenResult second = files.open(at("map.pud"), Access::ReadWrite);
  ASSERT_EQ(first.error, SysError::None);
  ASSERT_EQ(second.error, SysError::None);
  EXPECT_EQ(files.lockExclusive(first.handle), SysError::None);
  EXPECT_EQ(files.lockExclusive(second.handle), SysError::SharingViolation);
  std::uint8_t byte = 0;
  EXPECT_EQ(files.readAt(second.handle, 106, &byte, 1).count, 1u);
  files.close(first.handle);
  EXPECT_EQ(files.lockExclusive(second.handle), SysError::None);
  files.close(second.handle);
}

// A held map is replaced whole by the system's own replace: the path then
// names the new file, the held handle the old one, and nothing is left
// beside the map.
TEST_F(WindowsFiles, AHeldMapIsReplacedWhole) {
  folder.write("map.pud", std::string(200, 'a'));
  const OpenResult held = files.open(at("map.pud"), Access::ReadWrite);
  ASSERT_EQ(held.error, SysError::None);
  ASSERT_EQ(files.lockExclusive(held.handle), SysError::None);
  EXPECT_TRUE(files.pathLeadsTo(at("map.pud"), held.identity));
  const std::string bytes(300, 'b');
  const TransferResult put = files.replaceWhole(
      at("map.pud"), held.handle,
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_EQ(put.error, SysError::None) << put.code;
  EXPECT_FALSE(files.pathLeadsTo(at("map.pud"), held.identity));
  files.close(held.handle);
  EXPECT_EQ(testing::readFile(folder.file("map.pud")), bytes);
  EXPECT_EQ(files.listDirectory(hostForm(folder.path())).names,
            std::vector<std::string>{"map.pud"});
}

// What a dry run asks of a map: whether another copy holds it, told to a
// handle open only for reading and leaving nothing held; and whether it
// may be written, told without an open for writing, in the words of the
// open's own refusal.
TEST_F(WindowsFiles, TheDryRunsQuestionsHoldNothingAndWriteNothing) {
  folder.write("map.pud", std::string(200, 'a'));
  const OpenResult changing = files.open(at("map.pud"), Access::ReadWrite);
  const OpenResult looking = files.open(at("map.pud"), Access::ReadOnly);
  ASSERT_EQ(changing.error, SysError::None);
  ASSERT_EQ(looking.error, SysError::None);
  EXPECT_EQ(files.probeLock(looking.handle), SysError::None);
  EXPECT_EQ(files.lockExclusive(changing.handle), SysError::None);  // nothing left held
  EXPECT_EQ(files.probeLock(looking.handle), SysError::SharingViolation);
  files.close(changing.handle);
  EXPECT_EQ(files.probeLock(looking.handle), SysError::None);
  files.close(looking.handle);

  EXPECT_EQ(files.writeAccess(at("map.pud")).error, SysError::None);
  EXPECT_EQ(files.writeAccess(at("none.pud")).error, SysError::FileNotFound);
  const std::wstring system = systemPath(at("map.pud"));
  ASSERT_TRUE(SetFileAttributesW(system.c_str(), FILE_ATTRIBUTE_READONLY));
  const CheckResult refused = files.writeAccess(at("map.pud"));
  EXPECT_EQ(refused.error, SysError::AccessDenied);
  EXPECT_EQ(refused.code, static_cast<int>(ERROR_ACCESS_DENIED));
  // Windows refuses the open so; wine run by root lets root write all the
  // same, as the host beneath it does.
  const OpenResult opened = files.open(at("map.pud"), Access::ReadWrite);
  if (opened.error == SysError::None) {
    files.close(opened.handle);
  } else {
    EXPECT_EQ(opened.error, refused.error);
    EXPECT_EQ(opened.code, refused.code);
  }
  SetFileAttributesW(system.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsFiles, ReadsAndWritesArePositioned) {
  folder.write("map.pud", std::string(200, 'a'));
  const OpenResult opened = files.open(at("map.pud"), Access::ReadWrite);
  ASSERT_EQ(opened.error, SysError::None);
  const std::uint8_t two = 2;
  EXPECT_EQ(files.writeAt(opened.handle, 106, &two, 1).count, 1u);
  std::uint8_t back[3] = {};
  EXPECT_EQ(files.readAt(opened.handle, 105, back, 3).count, 3u);
  EXPECT_EQ(back[0], 'a');
  EXPECT_EQ(back[1], 2);
  EXPECT_EQ(back[2], 'a');
  EXPECT_EQ(files.readAt(opened.handle, 199, back, 3).count, 1u);  // the end
  files.close(opened.handle);
  EXPECT_EQ(testing::readFile(folder.file("map.pud"))[106], '\x02');
}

// Every drive letter with its own current folder; the current one is where
// the process works.
TEST_F(WindowsFiles, DrivesKeepTheirCurrentFolders) {
  testing::WorkingDirectory inFolder(folder.path());
  const HostDrives drives = files.drives();
  const std::string here = hostForm(std::filesystem::current_path());
  ASSERT_GE(here.size(), 3u);
  EXPECT_EQ(drives.current, here[0] & ~0x20);
  bool found = false;
  for (const HostDrive& drive : drives.drives) {
    EXPECT_EQ(drive.root, std::string(1, drive.letter) + ":/");
    EXPECT_TRUE(drive.currentFolder.starts_with(drive.root)) << drive.currentFolder;
    if (drive.letter == drives.current) {
      found = true;
      EXPECT_EQ(std::filesystem::path(drive.currentFolder).lexically_normal(),
                std::filesystem::path(here + '/').lexically_normal());
    }
  }
  EXPECT_TRUE(found);
}

// A short name that the system makes for a long one is no entry of its own:
// the program's DOS names come first.
TEST_F(WindowsFiles, OnlyAnEntrysOwnNameExists) {
  folder.write("crisscross.pud", "x");
  EXPECT_TRUE(files.entryExists(at("crisscross.pud")));
  EXPECT_TRUE(files.entryExists(at("CrissCross.PUD")));  // names ignore case here
  EXPECT_FALSE(files.entryExists(at("none.pud")));
  wchar_t shortName[MAX_PATH];
  const std::wstring longName = folder.path().wstring() + L"\\crisscross.pud";
  const DWORD n = GetShortPathNameW(longName.c_str(), shortName, MAX_PATH);
  if (n > 0 && n < MAX_PATH && std::wstring_view(shortName, n) != longName) {
    EXPECT_FALSE(files.entryExists(hostForm(std::filesystem::path(shortName))));
  }
}

// A short name that the system itself has for a long name still opens the
// file, once the program's own DOS names have matched nothing.
TEST_F(WindowsFiles, TheSystemsShortNameMatchesAfterTheProgramsOwn) {
  testing::WorkingDirectory inFolder(folder.path());
  folder.copyMap("crisscross.pud");
  FileService service(files);
  service.OpenForCheck("crissc~1.pud", MapFile);  // the program's own
  service.Close(MapFile);
  wchar_t shortName[MAX_PATH];
  const DWORD n = GetShortPathNameW(L"crisscross.pud", shortName, MAX_PATH);
  ASSERT_GT(n, 0u);
  const std::string systems = windows::narrowed(std::wstring_view(shortName, n));
  if (systems == "crisscross.pud" || systems == "CRISSC~1.PUD") {
    GTEST_SKIP() << "the system has no short name of its own here";
  }
  service.OpenForCheck(systems, MapFile);
  EXPECT_TRUE(service.isOpen(MapFile));
  service.Close(MapFile);
}

}  // namespace
}  // namespace pelmora
