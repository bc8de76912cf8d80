#include "platform/windows/windows_file_system.hpp"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/windows/held_ends.hpp"
#include "platform/windows/system_error_codes.hpp"
#include "platform/windows/whole_path.hpp"
#include "platform/windows/wide_text.hpp"

namespace pelmora {

namespace {

ListedKind listedKindOf(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ListedKind::Link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ListedKind::Directory;
  return ListedKind::Regular;
}

// Bytes moved by one ReadFile or WriteFile call at most.
constexpr std::size_t LargestTransfer = 1u << 30;

// The last error's kind and its number, read once.
TransferResult refusedTransfer() {
  const DWORD code = GetLastError();
  return TransferResult{windows::sysErrorOf(code), 0, static_cast<int>(code)};
}

DWORD desiredAccess(Access access) {
  switch (access) {
    case Access::ReadOnly:
      return GENERIC_READ;
    case Access::WriteOnly:
      return GENERIC_WRITE;
    case Access::ReadWrite:
      return GENERIC_READ | GENERIC_WRITE;
  }
  return GENERIC_READ;
}

// Others may read and write the file while the program has it open, as the
// old system's default sharing allowed; and it may be replaced whole while
// it is held, by a change that puts a new map in its place (the holder
// then finds that its file is no longer the one at the path).
constexpr DWORD ShareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool moveTo(HANDLE handle, std::int64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = offset;
  return SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) != 0;
}

std::string hostPathOf(std::wstring_view system) {
  std::string path = windows::narrowed(system);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::wstring processFolder() {
  std::wstring folder(MAX_PATH * 4, L'\0');
  const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
  folder.resize(n < folder.size() ? n : 0);
  return folder;
}

// The current folder of one drive, as the system keeps it for the drive
// letter ("D:" alone names it); the drive's root when none was chosen.
std::wstring driveFolder(wchar_t letter) {
  const wchar_t relative[] = {letter, L':', 0};
  std::wstring folder(MAX_PATH * 4, L'\0');
  const DWORD n =
      GetFullPathNameW(relative, static_cast<DWORD>(folder.size()), folder.data(), nullptr);
  if (n == 0 || n >= folder.size()) return std::wstring{letter, L':', L'\\'};
  folder.resize(n);
  return folder;
}

std::string currentFolderOf(wchar_t letter) {
  std::string folder = hostPathOf(driveFolder(letter));
  if (folder.size() < 3 || folder[1] != ':') return std::string();
  folder[0] = static_cast<char>(letter);
  return folder;
}

char currentDriveLetter() {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH * 4, buffer);
  if (n < 2 || n >= MAX_PATH * 4 || buffer[1] != L':') return 'C';  // a network path
  wchar_t letter = buffer[0];
  if (letter >= L'a' && letter <= L'z') letter = static_cast<wchar_t>(letter - L'a' + L'A');
  return static_cast<char>(letter);
}

constexpr DWORD EnglishLanguage = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// The system's message for `code` in `language` (0: the user's), nothing
// where it has none.
std::wstring systemMessage(DWORD code, DWORD language) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return std::wstring();
  std::wstring message(text, length);
  LocalFree(text);
  return message;
}

// The one byte that a change locks, far beyond any map's end.
OVERLAPPED lockedByte() {
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFE;
  at.OffsetHigh = 0x7FFFFFFF;
  return at;
}

SysError lockRefusal() {
  const DWORD error = GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION) {
    return SysError::SharingViolation;
  }
  return SysError::None;  // a file system without locks
}

// Whether the user's own token is granted the right to write by a file's
// security descriptor: false only where it is plainly refused. A file
// system that keeps no descriptors (FAT), or a question the system cannot
// answer, leaves the open to tell.
bool writeRefusedBySecurity(const std::wstring& path) {
  constexpr SECURITY_INFORMATION Asked =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  GetFileSecurityW(path.c_str(), Asked, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<unsigned char> descriptor(needed);
  if (!GetFileSecurityW(path.c_str(), Asked, descriptor.data(), needed, &needed)) return false;
  HANDLE process = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process)) {
    return false;
  }
  HANDLE token = nullptr;
  const BOOL duplicated = DuplicateToken(process, SecurityImpersonation, &token);
  CloseHandle(process);
  if (!duplicated) return false;
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                          FILE_ALL_ACCESS};
  DWORD desired = GENERIC_READ | GENERIC_WRITE;  // as the open for a change asks
  MapGenericMask(&desired, &mapping);
  PRIVILEGE_SET privileges{};
  DWORD privilegesLength = sizeof privileges;
  DWORD granted = 0;
  BOOL allowed = TRUE;
  const BOOL asked = AccessCheck(descriptor.data(), token, desired, &mapping, &privileges,
                                 &privilegesLength, &granted, &allowed);
  CloseHandle(token);
  return asked && !allowed;
}

// Which file a handle holds; nothing where the system does not tell (a
// device, a pipe), and then the attributes are not told either.
FileIdentity identityOf(HANDLE handle, DWORD* attributes = nullptr) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return FileIdentity{};
  if (attributes) *attributes = info.dwFileAttributes;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

OpenResult refusedOpen(DWORD code) {
  OpenResult refused{windows::sysErrorOf(code), NoFileHandle};
  refused.code = static_cast<int>(code);
  return refused;
}

// The entry `name` of the open folder `folder`, found from the folder's
// handle itself: no path from a drive's root is looked up again, so that
// no folder on the way can be swapped in the meantime. The handle is
// synchronous, as CreateFileW's are, for ReadFile and WriteFile.
struct RelativeOpen {
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD code = 0;  // the system's error code when it failed
};

RelativeOpen openRelative(HANDLE folder, const std::string& name, ACCESS_MASK access, ULONG share,
                          ULONG options) {
  std::wstring wide = windows::widened(name);
  UNICODE_STRING object;
  object.Buffer = wide.data();
  object.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
  object.MaximumLength = object.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &object, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK status{};
  HANDLE handle = INVALID_HANDLE_VALUE;
  const NTSTATUS result = NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &status, nullptr,
                                       FILE_ATTRIBUTE_NORMAL, share, FILE_OPEN,
                                       options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (result < 0) return RelativeOpen{INVALID_HANDLE_VALUE, RtlNtStatusToDosError(result)};
  return RelativeOpen{handle, 0};
}

// A name in a folder is one component: a separator or a name that climbs
// would reach past the folder.
bool oneComponent(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos;
}

constexpr ACCESS_MASK FolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
constexpr ULONG ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A pipe could keep a read waiting for ever: it is no map file.
OpenResult openedFile(HANDLE handle) {
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_PIPE) {
    CloseHandle(handle);
    return OpenResult{SysError::NotAFile, NoFileHandle};
  }
  OpenResult opened{SysError::None, handle, type == FILE_TYPE_CHAR, type == FILE_TYPE_DISK};
  if (type == FILE_TYPE_DISK) opened.identity = identityOf(handle);
  return opened;
}

}  // namespace

FileIdentity identityOfHandle(FileHandle handle) {
  return identityOf(handle);
}

std::wstring systemPath(const std::string& path) {
  std::wstring wide = windows::widened(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return windows::wholePath(wide, processFolder(), driveFolder);
}

OpenResult WindowsFileSystem::open(const std::string& path, Access access) {
  const HANDLE handle =
      CreateFileW(systemPath(path).c_str(), desiredAccess(access), ShareEverything, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return refusedOpen(GetLastError());
  return openedFile(handle);
}

// A map that is a link is the map it leads to: the reparse point of the
// last component is followed, as CreateFileW follows it.
OpenResult WindowsFileSystem::openIn(FileHandle folder, const std::string& name, Access access) {
  if (!oneComponent(name)) return refusedOpen(ERROR_INVALID_NAME);
  const RelativeOpen opened =
      openRelative(folder, name, desiredAccess(access), ShareEverything, FILE_NON_DIRECTORY_FILE);
  // A folder is refused as access denied, as CreateFileW refuses it.
  if (opened.handle == INVALID_HANDLE_VALUE) return refusedOpen(opened.code);
  return openedFile(opened.handle);
}

// The folder the user named: a junction named is followed, as the user
// meant the folder it leads to.
OpenResult WindowsFileSystem::openFolder(const std::string& path) {
  const HANDLE handle = CreateFileW(systemPath(path).c_str(), FolderAccess, ShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return refusedOpen(GetLastError());
  DWORD attributes = 0;
  OpenResult opened{SysError::None, handle};
  opened.identity = identityOf(handle, &attributes);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(handle);
    return refusedOpen(ERROR_DIRECTORY);
  }
  return opened;
}

// The reparse point itself is opened, never what it leads to; what was
// opened is then asked what it is, so that a junction or a link that took
// the folder's place after the listing is told and not entered.
OpenResult WindowsFileSystem::openFolderIn(FileHandle folder, const std::string& name) {
  if (!oneComponent(name)) return refusedOpen(ERROR_INVALID_NAME);
  const RelativeOpen opened =
      openRelative(folder, name, FolderAccess, ShareAll,
                   FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT);
  if (opened.handle == INVALID_HANDLE_VALUE) {
    OpenResult refused = refusedOpen(opened.code);
    if (opened.code == ERROR_DIRECTORY) refused.error = SysError::NotAFile;
    return refused;
  }
  DWORD attributes = 0;
  OpenResult result{SysError::None, opened.handle};
  result.identity = identityOf(opened.handle, &attributes);
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !asListed(folder, name, result.identity)) {
    CloseHandle(opened.handle);
    OpenResult refused = refusedOpen(ERROR_DIRECTORY);
    refused.error = SysError::NotAFile;
    return refused;
  }
  return result;
}

// Whether the folder opened as `name` of `folder` is the one its listing
// told, where the listing told one: a file system without file indexes
// gives 0 for each.
bool WindowsFileSystem::asListed(FileHandle folder, const std::string& name,
                                 const FileIdentity& opened) const {
  const auto listed = listedFolders_.find(folder);
  if (listed == listedFolders_.end()) return true;
  const auto entry = listed->second.find(name);
  if (entry == listed->second.end() || entry->second == 0) return true;
  return entry->second == opened.file;
}

// The entries of the folder the handle holds, read from the handle: the
// first call starts the listing over, the next ones go on with it.
DirectoryListing WindowsFileSystem::listFolder(FileHandle folder) {
  DirectoryListing listing;
  std::map<std::string, std::uint64_t>& indexes = listedFolders_[folder];
  indexes.clear();
  alignas(8) static thread_local std::uint8_t buffer[64 * 1024];
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(folder, kind, buffer, sizeof buffer)) {
    kind = FileIdBothDirectoryInfo;
    std::size_t at = 0;
    for (;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        listing.names.push_back(windows::narrowed(name));
        listing.kinds.push_back(listedKindOf(entry->FileAttributes));
        if (listing.kinds.back() == ListedKind::Directory) {
          indexes[listing.names.back()] = static_cast<std::uint64_t>(entry->FileId.QuadPart);
        }
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  const DWORD code = GetLastError();
  if (code != ERROR_NO_MORE_FILES) {
    listing.code = static_cast<int>(code);
    listing.error = windows::sysErrorOf(code);
  }
  return listing;
}

EntryStatus WindowsFileSystem::statusIn(FileHandle folder, const std::string& name,
                                        bool followLink) {
  if (!oneComponent(name)) return EntryStatus{SysError::FileNotFound, EntryKind::Other, 0};
  const RelativeOpen opened =
      openRelative(folder, name, FILE_READ_ATTRIBUTES, ShareAll,
                   FILE_OPEN_FOR_BACKUP_INTENT | (followLink ? 0 : FILE_OPEN_REPARSE_POINT));
  if (opened.handle == INVALID_HANDLE_VALUE) {
    return EntryStatus{windows::sysErrorOf(opened.code), EntryKind::Other,
                       static_cast<int>(opened.code)};
  }
  DWORD attributes = 0;
  const bool known = identityOf(opened.handle, &attributes) != FileIdentity{};
  CloseHandle(opened.handle);
  if (!known || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return EntryStatus{SysError::None};
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    return EntryStatus{SysError::None, EntryKind::Directory};
  }
  return EntryStatus{SysError::None, EntryKind::Regular};
}

CloseResult WindowsFileSystem::close(FileHandle handle) {
  listedFolders_.erase(handle);
  if (CloseHandle(handle)) return CloseResult{};
  const DWORD code = GetLastError();
  return CloseResult{windows::sysErrorOf(code), static_cast<int>(code)};
}

// The system's message, in English where the system has it, as the rest of
// the program speaks, else in the user's language; without its line end.
std::string WindowsFileSystem::errorText(int code) {
  if (code == 0) return std::string();
  std::wstring message = systemMessage(static_cast<DWORD>(code), EnglishLanguage);
  if (message.empty()) message = systemMessage(static_cast<DWORD>(code), 0);
  while (!message.empty() &&
         (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  return windows::narrowed(message);
}

// One byte far beyond any map's end is locked: another copy of the program
// that asks for the same is refused, while other programs still read and
// write the file as before (Windows' locks bar reads and writes of the
// bytes they cover).
SysError WindowsFileSystem::lockExclusive(FileHandle handle) {
  OVERLAPPED at = lockedByte();
  if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    return SysError::None;
  }
  return lockRefusal();
}

// A shared lock of the same byte is refused while another handle holds it
// exclusively, and bars nobody for the moment it is held.
SysError WindowsFileSystem::probeLock(FileHandle handle) {
  OVERLAPPED at = lockedByte();
  if (LockFileEx(handle, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    at = lockedByte();
    UnlockFileEx(handle, 0, 1, 0, &at);
    return SysError::None;
  }
  return lockRefusal();
}

// A character device reached through a file name (a serial port, say) is
// carried byte for byte already: the console is never opened this way.
SysError WindowsFileSystem::setRawDevice(FileHandle) {
  return SysError::None;
}

TransferResult WindowsFileSystem::readAt(FileHandle handle, std::int64_t offset, std::uint8_t* into,
                                         std::size_t count) {
  if (offset >= 0 && !moveTo(handle, offset)) return refusedTransfer();
  DWORD got = 0;
  const auto asked = static_cast<DWORD>(std::min(count, LargestTransfer));
  if (!ReadFile(handle, into, asked, &got, nullptr)) {
    // A pipe whose writer has gone has simply ended.
    if (GetLastError() == ERROR_BROKEN_PIPE) return TransferResult{SysError::None, 0};
    return refusedTransfer();
  }
  return TransferResult{SysError::None, got};
}

TransferResult WindowsFileSystem::writeAt(FileHandle handle, std::int64_t offset,
                                          const std::uint8_t* bytes, std::size_t count) {
  if (offset >= 0 && !moveTo(handle, offset)) return refusedTransfer();
  DWORD put = 0;
  const auto asked = static_cast<DWORD>(std::min(count, LargestTransfer));
  if (!WriteFile(handle, bytes, asked, &put, nullptr)) return refusedTransfer();
  return TransferResult{SysError::None, put};
}

void WindowsFileSystem::withEndsHeld(const std::function<void()>& step) {
  windows::runWithEndsHeld(step);
}

// Every drive letter the system has, each with its own current folder.
HostDrives WindowsFileSystem::drives() {
  HostDrives host;
  host.current = currentDriveLetter();
  const DWORD present = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(present & (DWORD{1} << i))) continue;
    const char letter = static_cast<char>('A' + i);
    host.drives.push_back(HostDrive{letter, std::string{letter, ':', '/'},
                                    currentFolderOf(static_cast<wchar_t>(letter))});
  }
  return host;
}

// Only an entry's own (long) name counts: the short name that the system
// may also give it is matched after the program's own DOS names, never
// before.
bool WindowsFileSystem::entryExists(const std::string& path) {
  // A pattern would find other entries than the one named.
  if (path.find_first_of("*?") != std::string::npos) return false;
  const std::wstring system = systemPath(path);
  WIN32_FIND_DATAW found;
  const HANDLE search =
      FindFirstFileExW(system.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  const std::size_t slash = system.find_last_of(L'\\');
  const std::wstring wanted = system.substr(slash + 1);
  return CompareStringOrdinal(found.cFileName, -1, wanted.c_str(), -1, TRUE) == CSTR_EQUAL;
}

DirectoryListing WindowsFileSystem::listDirectory(const std::string& path) {
  DirectoryListing listing;
  std::wstring pattern = systemPath(path);
  if (!pattern.ends_with(L'\\')) pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  const HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    listing.code = static_cast<int>(GetLastError());
    listing.error = windows::sysErrorOf(static_cast<DWORD>(listing.code));
    return listing;
  }
  std::unique_ptr<void, BOOL (*)(HANDLE)> closer(search, FindClose);
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    listing.names.push_back(windows::narrowed(name));
    listing.kinds.push_back(listedKindOf(found.dwFileAttributes));
  } while (FindNextFileW(search, &found));
  return listing;
}

// What an open for writing would be refused for, asked without one: the
// read-only attribute, and the rights that the file's security gives the
// user, each refused as that open would refuse it (access denied). What
// another handle's sharing bars is not told: only an open can ask it.
CheckResult WindowsFileSystem::writeAccess(const std::string& path) {
  const std::wstring system = systemPath(path);
  const DWORD attributes = GetFileAttributesW(system.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    return CheckResult{windows::sysErrorOf(code), static_cast<int>(code)};
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) || writeRefusedBySecurity(system)) {
    return CheckResult{windows::sysErrorOf(ERROR_ACCESS_DENIED), ERROR_ACCESS_DENIED};
  }
  return CheckResult{};
}

// A junction or a symbolic link is a reparse point: not walked as a folder.
EntryStatus WindowsFileSystem::linkStatus(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(systemPath(path).c_str(), GetFileExInfoStandard, &data)) {
    const DWORD code = GetLastError();
    return EntryStatus{windows::sysErrorOf(code), EntryKind::Other, static_cast<int>(code)};
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryStatus{SysError::None};
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return EntryStatus{SysError::None, EntryKind::Directory};
  }
  return EntryStatus{SysError::None, EntryKind::Regular};
}

EntryStatus WindowsFileSystem::status(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(systemPath(path).c_str(), GetFileExInfoStandard, &data)) {
    const DWORD code = GetLastError();
    return EntryStatus{windows::sysErrorOf(code), EntryKind::Other, static_cast<int>(code)};
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return EntryStatus{SysError::None, EntryKind::Directory};
  }
  return EntryStatus{SysError::None, EntryKind::Regular};
}

}  // namespace pelmora
