#include "platform/windows/windows_file_system.hpp"

#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// A folder's entries are reached from its handle: listed with what each is,
// a subfolder opened as the same folder its path names, a map opened and
// read, and no name that leaves the folder.
TEST_F(WindowsFiles, AFoldersEntriesAreReachedFromItsHandle) {
  std::filesystem::create_directory(folder.path() / "sub");
  folder.write("map.pud", "bytes");
  const OpenResult top = files.openFolder(hostForm(folder.path()));
  ASSERT_EQ(top.error, SysError::None);
  const DirectoryListing listing = files.listFolder(top.handle);
  ASSERT_EQ(listing.error, SysError::None);
  std::vector<std::pair<std::string, ListedKind>> entries;
  for (std::size_t i = 0; i < listing.names.size(); ++i) {
    entries.emplace_back(listing.names[i], listing.kinds[i]);
  }
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, ListedKind>>{
                         {"map.pud", ListedKind::Regular}, {"sub", ListedKind::Directory}}));

  const OpenResult sub = files.openFolderIn(top.handle, "sub");
  ASSERT_EQ(sub.error, SysError::None);
  const OpenResult byPath = files.openFolder(at("sub"));
  ASSERT_EQ(byPath.error, SysError::None);
  EXPECT_NE(sub.identity, FileIdentity{});
  EXPECT_EQ(sub.identity, byPath.identity);
  EXPECT_NE(sub.identity, top.identity);
  EXPECT_EQ(files.listFolder(sub.handle).names, std::vector<std::string>{});

  const OpenResult map = files.openIn(top.handle, "map.pud", Access::ReadOnly);
  ASSERT_EQ(map.error, SysError::None);
  std::uint8_t read[5] = {};
  EXPECT_EQ(files.readAt(map.handle, 0, read, 5).count, 5u);
  EXPECT_EQ(std::string(read, read + 5), "bytes");
  EXPECT_EQ(files.statusIn(top.handle, "map.pud", false).kind, EntryKind::Regular);
  EXPECT_EQ(files.statusIn(top.handle, "sub", true).kind, EntryKind::Directory);

  EXPECT_EQ(files.openFolderIn(top.handle, "map.pud").error, SysError::NotAFile);
  EXPECT_EQ(files.openIn(top.handle, "sub", Access::ReadOnly).error, SysError::AccessDenied);
  EXPECT_NE(files.openIn(sub.handle, "../map.pud", Access::ReadOnly).error, SysError::None);
  EXPECT_NE(files.openFolderIn(sub.handle, "..").error, SysError::None);
  for (const OpenResult& open : {map, byPath, sub, top}) files.close(open.handle);
}

// A folder that takes the place of a listed one before it is opened is not
// opened as it: the walk enters only the folder it listed. (Under wine, a
// Unix link put in a folder's place is followed even where the reparse
// point itself is asked for; this is what keeps the walk out of it.)
TEST_F(WindowsFiles, AFolderSwappedAfterItsListingIsNotOpened) {
  std::filesystem::create_directory(folder.path() / "sub");
  std::filesystem::create_directory(folder.path() / "other");
  const OpenResult top = files.openFolder(hostForm(folder.path()));
  ASSERT_EQ(top.error, SysError::None);
  ASSERT_EQ(files.listFolder(top.handle).error, SysError::None);
  ASSERT_TRUE(MoveFileW(systemPath(at("sub")).c_str(), systemPath(at("sub.was")).c_str()));
  ASSERT_TRUE(MoveFileW(systemPath(at("other")).c_str(), systemPath(at("sub")).c_str()));
  const OpenResult swapped = files.openFolderIn(top.handle, "sub");
  EXPECT_EQ(swapped.error, SysError::NotAFile);
  if (swapped.error == SysError::None) files.close(swapped.handle);
  // Listed again, it is the folder the listing tells.
  ASSERT_EQ(files.listFolder(top.handle).error, SysError::None);
  const OpenResult listed = files.openFolderIn(top.handle, "sub");
  EXPECT_EQ(listed.error, SysError::None);
  if (listed.error == SysError::None) files.close(listed.handle);
  files.close(top.handle);
}

// A junction: a reparse point of the mount-point kind, leading to `target`.
// Nothing where the file system here cannot make one.
std::optional<std::string> makeJunction(const std::wstring& link, const std::wstring& target) {
  if (!CreateDirectoryW(link.c_str(), nullptr)) return "no folder for the junction";
  const HANDLE handle =
      CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return "the junction's folder does not open";
  // The mount point's data: the target as the system names it, with the
  // prefix \\?\ left out, then as it is shown (nothing), each ended by a zero.
  const std::wstring substitute = L"\\??\\" + target.substr(4);
  std::vector<std::uint8_t> data(8 + 8);
  const auto put16 = [&](std::size_t at, std::size_t value) {
    data[at] = static_cast<std::uint8_t>(value);
    data[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  const std::size_t substituteBytes = substitute.size() * 2;
  const std::size_t printBytes = 0;
  for (wchar_t c : substitute + L'\0' + L'\0') {
    data.push_back(static_cast<std::uint8_t>(c));
    data.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(data.data(), &tag, 4);
  put16(4, data.size() - 8);
  put16(8, 0);
  put16(10, substituteBytes);
  put16(12, substituteBytes + 2);
  put16(14, printBytes);
  DWORD returned = 0;
  const bool made =
      DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()),
                      nullptr, 0, &returned, nullptr);
  const DWORD code = GetLastError();
  CloseHandle(handle);
  if (!made) return "the file system here makes no junction (error " + std::to_string(code) + ")";
  return std::nullopt;
}

// A directory's symbolic link to `target`; nothing where the system here
// cannot make one.
std::optional<std::string> makeFolderLink(const std::wstring& link, const std::wstring& target) {
  constexpr DWORD Flags =
      SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), Flags)) {
    return "the system here makes no symbolic link (error " + std::to_string(GetLastError()) + ")";
  }
  // Some systems say they made it, and made nothing.
  const DWORD attributes = GetFileAttributesW(link.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return "the system here says it made a symbolic link, and made none";
  }
  return std::nullopt;
}

// A junction or a symbolic link in a folder leads somewhere else: it is
// listed as a link and never opened as a folder from its parent, whatever
// it leads to.
TEST_F(WindowsFiles, AReparsePointIsNoFolderToWalk) {
  std::filesystem::create_directory(folder.path() / "elsewhere");
  folder.write("elsewhere/secret.pud", "bytes");
  struct Kind {
    const char* name;
    std::optional<std::string> (*make)(const std::wstring&, const std::wstring&);
  };
  std::string unmade;
  for (const Kind& kind : {Kind{"junction", makeJunction}, Kind{"link", makeFolderLink}}) {
    SCOPED_TRACE(kind.name);
    if (auto why = kind.make(systemPath(at(kind.name)), systemPath(at("elsewhere")))) {
      unmade += std::string(kind.name) + ": " + *why + "; ";
      continue;
    }
    const OpenResult top = files.openFolder(hostForm(folder.path()));
    ASSERT_EQ(top.error, SysError::None);
    const DirectoryListing listing = files.listFolder(top.handle);
    const auto found = std::find(listing.names.begin(), listing.names.end(), kind.name);
    ASSERT_NE(found, listing.names.end());
    EXPECT_EQ(listing.kinds[static_cast<std::size_t>(found - listing.names.begin())],
              ListedKind::Link);
    EXPECT_EQ(files.openFolderIn(top.handle, kind.name).error, SysError::NotAFile);
    EXPECT_EQ(files.statusIn(top.handle, kind.name, false).kind, EntryKind::Other);
    EXPECT_EQ(files.statusIn(top.handle, kind.name, true).kind, EntryKind::Directory);
    files.close(top.handle);
    RemoveDirectoryW(systemPath(at(kind.name)).c_str());
  }
  if (unmade.size() != 0 && unmade.find("junction") != std::string::npos &&
      unmade.find("link:") != std::string::npos) {
    GTEST_SKIP() << unmade;
  }
}

}  // namespace
}  // namespace pelmora
