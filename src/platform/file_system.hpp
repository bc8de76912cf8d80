#pragma once

#include <cstddef>
#include <cstdint>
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
  Other,
};

enum class Access : std::uint8_t { ReadOnly, WriteOnly, ReadWrite };

using FileHandle = int;

struct OpenResult {
  SysError error = SysError::None;
  FileHandle handle = -1;
  bool characterDevice = false;  // a keyboard, a terminal, /dev/null ...
};

struct TransferResult {
  SysError error = SysError::None;
  std::size_t count = 0;
};

enum class EntryKind : std::uint8_t { Regular, Directory, Other };

struct EntryStatus {
  SysError error = SysError::None;
  EntryKind kind = EntryKind::Other;
};

struct DirectoryListing {
  SysError error = SysError::None;
  std::vector<std::string> names;  // host spelling, "." and ".." left out
};

// The host's file system, reached with host path names (UTF-8 on Linux).
// Reads and writes are positioned and unbuffered.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file; never creates one. What cannot serve as a file
  // of bytes and could keep a read waiting for ever (a directory, a FIFO, a
  // socket, a terminal) is refused as AccessDenied.
  virtual OpenResult open(const std::string& path, Access access) = 0;
  virtual SysError close(FileHandle handle) = 0;
  // Holds the file against every other handle that asks for the same, until
  // the handle is closed: SharingViolation when another holds it already. A
  // file system that keeps no such locks holds nothing, and says None.
  virtual SysError lockExclusive(FileHandle handle) = 0;
  // Switches a character device to raw transfer.
  virtual SysError setRawDevice(FileHandle handle) = 0;
  // offset < 0 reads at the device's own position (character devices).
  virtual TransferResult readAt(FileHandle handle, std::int64_t offset, std::uint8_t* into,
                                std::size_t count) = 0;
  virtual TransferResult writeAt(FileHandle handle, std::int64_t offset, const std::uint8_t* bytes,
                                 std::size_t count) = 0;

  // The process's working directory, host spelling ("/home/ann/maps").
  virtual std::string currentDirectory() = 0;
  // Whether the folder holds an entry of exactly this name, found without
  // listing the folder (which may be too large to list, or may not be read).
  virtual bool entryExists(const std::string& path) = 0;
  virtual DirectoryListing listDirectory(const std::string& path) = 0;
  // What a path names, symbolic links followed, found without opening it:
  // opening a FIFO or a device can block or act on the device.
  virtual EntryStatus status(const std::string& path) = 0;
};

}  // namespace pelmora
