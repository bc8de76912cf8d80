#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace pelmora {

// What the system said when it refused an operation, in the system's own
// terms; the file service turns these into failure kinds.
enum class SysError : std::uint8_t {
  None,
  FileNotFound,      // the last component does not exist
  PathNotFound,      // a directory on the way does not exist (or is no directory)
  AccessDenied,      // permission refused, or the name is a directory
  SharingViolation,  // a lock or "busy" refusal
  DirectoryFull,     // no directory entry could be made
  TooManyOpenFiles,  // out of handles
  WriteProtected,    // read-only medium
  DeviceError,       // an I/O error from the device
  NotReady,          // device not ready (no medium)
  NoSpace,           // disk full
  NameTooLong,
  OutOfMemory,
  NotAFile,  // something that opens but is no file of bytes: a FIFO, a socket, a terminal
  Other,
};

enum class Access : std::uint8_t { ReadOnly, WriteOnly, ReadWrite };

// What the system hands out for an open file: a descriptor on Linux, a
// handle (a pointer) on Windows.
// NoFileHandle stands for no file: an open that failed, or a device that the
// program serves itself.
#ifdef _WIN32
using FileHandle = void*;
inline const FileHandle NoFileHandle = reinterpret_cast<FileHandle>(std::intptr_t{-1});
#else
using FileHandle = int;
inline constexpr FileHandle NoFileHandle = -1;
#endif

// Which file an open handle holds: every name of one file gives the same,
// so that a file reached twice, or a folder met again below itself, is
// told. On Linux the device and inode, on Windows the volume's serial
// number and the file's index on it.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// Each result of a refusal carries, beside the kind the program reasons in,
// the system's own number for it (errno on Linux, the error code on
// Windows), which errorText puts in the system's own words; 0 for a refusal
// that the program made itself.
struct OpenResult {
  SysError error = SysError::None;
  FileHandle handle = NoFileHandle;
  bool characterDevice = false;  // a keyboard, a terminal, /dev/null ...
  bool regularFile = false;      // a file of bytes on a disk: no device, no folder
  int code = 0;
  FileIdentity identity{};  // of what was opened
};

struct CloseResult {
  SysError error = SysError::None;
  int code = 0;
};

// What an operation would meet, asked without making it.
struct CheckResult {
  SysError error = SysError::None;
  int code = 0;
};

struct TransferResult {
  SysError error = SysError::None;
  std::size_t count = 0;
  int code = 0;
};

// A drive of the host: its letter, the host path of its root ending in '/'
// ("/" on Linux, "D:/" on Windows) and its current folder as a host path
// under that root, empty when the system cannot tell it.
struct HostDrive {
  char letter = 'C';
  std::string root;
  std::string currentFolder;
};

// The drives that typed names are resolved against, and the current one.
struct HostDrives {
  char current = 'C';
  std::vector<HostDrive> drives;
};

enum class EntryKind : std::uint8_t { Regular, Directory, Other };

// What a folder's listing says an entry is, without looking at it: a link is
// told as a link, not as what it leads to; Unknown where the file system
// does not say.
enum class ListedKind : std::uint8_t { Unknown, Regular, Directory, Link, Other };

struct EntryStatus {
  SysError error = SysError::None;
  EntryKind kind = EntryKind::Other;
  int code = 0;
};

struct DirectoryListing {
  SysError error = SysError::None;
  std::vector<std::string> names;  // host spelling, "." and ".." left out
  int code = 0;
  std::vector<ListedKind> kinds;  // one for each name, where the system tells
};

// The host's file system, reached with host path names in UTF-8 whose
// components are separated by '/' (the platform turns them into its own
// form). Reads and writes are positioned and unbuffered.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file; never creates one. What cannot serve as a file
  // of bytes and could keep a read waiting for ever (a FIFO, a socket, a
  // terminal) is refused as NotAFile, a directory as AccessDenied.
  virtual OpenResult open(const std::string& path, Access access) = 0;
  virtual CloseResult close(FileHandle handle) = 0;
  // Holds the file against every other handle that asks for the same, until
  // the handle is closed: SharingViolation when another holds it already. A
  // file system that keeps no such locks holds nothing, and says None.
  virtual SysError lockExclusive(FileHandle handle) = 0;
  // Whether `path` names, now, the file of identity `held` (as its open
  // told it). A program that waited for a hold may find that the file it
  // holds was put aside meanwhile by a change that replaced it whole: its
  // bytes are no longer the map's, and it must open the path again. False
  // where the path names nothing now.
  virtual bool pathLeadsTo(const std::string& path, const FileIdentity& held) = 0;
  // Puts a file of `bytes` in the place of the file that `path` names and
  // `original` has open, all or nothing: the new file is made beside it in
  // the same folder, written whole and flushed to the disk, and only then
  // takes the old one's name, with its mode (and its owner, where the
  // system allows). On any failure the new file is gone and the old one is
  // as it was. AccessDenied (or WriteProtected) where the folder may not be
  // written; SharingViolation where the path no longer names `original`.
  virtual TransferResult replaceWhole(const std::string& path, FileHandle original,
                                      std::span<const std::uint8_t> bytes) = 0;
  // Whether another handle holds the file as lockExclusive would, asked
  // without holding it: a shared lock tried without waiting and released at
  // once. SharingViolation when one holds it; None where the file system
  // keeps no such locks.
  virtual SysError probeLock(FileHandle handle) = 0;
  // Switches a character device to raw transfer.
  virtual SysError setRawDevice(FileHandle handle) = 0;
  // offset < 0 reads at the device's own position (character devices).
  virtual TransferResult readAt(FileHandle handle, std::int64_t offset, std::uint8_t* into,
                                std::size_t count) = 0;
  virtual TransferResult writeAt(FileHandle handle, std::int64_t offset, const std::uint8_t* bytes,
                                 std::size_t count) = 0;
  // Runs `step` with every signal that would end the program held back until
  // it is done, so that a change of a file is never cut in two by one. A
  // system on which nothing can end the program in the middle of a step
  // just runs it.
  virtual void withEndsHeld(const std::function<void()>& step) { step(); }
  // The system's own words for the refusal numbered `code`; nothing where
  // the system has none.
  virtual std::string errorText(int) { return std::string(); }

  // The drives, each with its current folder: on Linux the one drive C:
  // whose root is "/" and whose current folder is the working directory.
  virtual HostDrives drives() = 0;
  // Whether the folder holds an entry of exactly this name, found without
  // listing the folder (which may be too large to list, or may not be read).
  virtual bool entryExists(const std::string& path) = 0;
  virtual DirectoryListing listDirectory(const std::string& path) = 0;
  // Whether the file may be opened for writing, asked of the rights of the
  // user and the medium without an open for writing: None, or the refusal
  // that such an open would meet.
  virtual CheckResult writeAccess(const std::string& path) = 0;
  // What a path names, symbolic links followed, found without opening it:
  // opening a FIFO or a device can block or act on the device.
  virtual EntryStatus status(const std::string& path) = 0;
  // What a path names, a symbolic link not followed: a link is Other.
  virtual EntryStatus linkStatus(const std::string& path) = 0;

  // A walk of a tree holds each folder open and reaches what is in it from
  // there, by the entry's own name, never by a path from the top again: a
  // folder on the way that is swapped for a link after it was looked at
  // cannot lead the walk out of the tree. A folder's handle is given back
  // with close().
  //
  // The folder a path names, links followed: the folder the user named.
  virtual OpenResult openFolder(const std::string& path) = 0;
  // The folder `name` in an open folder, never through a link (on Windows,
  // a reparse point): an entry that is no folder, a link to one included,
  // is refused as NotAFile.
  virtual OpenResult openFolderIn(FileHandle folder, const std::string& name) = 0;
  // The file `name` in an open folder, opened as open() opens a path: a link
  // is followed, as a map that is a link to one is that map.
  virtual OpenResult openIn(FileHandle folder, const std::string& name, Access access) = 0;
  // The entries of an open folder, as listDirectory lists a path's.
  virtual DirectoryListing listFolder(FileHandle folder) = 0;
  // What the entry `name` of an open folder is, a link followed or not.
  virtual EntryStatus statusIn(FileHandle folder, const std::string& name, bool followLink) = 0;
};

}  // namespace pelmora
