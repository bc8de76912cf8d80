#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/file_system.hpp"

namespace pelmora {

// Files through the system's wide calls (CreateFileW, ReadFile, WriteFile),
// without buffering of our own. Host paths ("C:/Games/War2/MAP.PUD") are
// opened as \\?\ paths, so that a name such as NUL or CON.PUD inside a
// folder is a file like any other and never a device by accident.
class WindowsFileSystem : public FileSystem {
 public:
  OpenResult open(const std::string& path, Access access) override;
  CloseResult close(FileHandle handle) override;
  SysError lockExclusive(FileHandle handle) override;
  bool pathLeadsTo(const std::string& path, const FileIdentity& held) override;
  TransferResult replaceWhole(const std::string& path, FileHandle original,
                              std::span<const std::uint8_t> bytes) override;
  SysError probeLock(FileHandle handle) override;
  SysError setRawDevice(FileHandle handle) override;
  TransferResult readAt(FileHandle handle, std::int64_t offset, std::uint8_t* into,
                        std::size_t count) override;
  TransferResult writeAt(FileHandle handle, std::int64_t offset, const std::uint8_t* bytes,
                         std::size_t count) override;
  HostDrives drives() override;
  bool entryExists(const std::string& path) override;
  DirectoryListing listDirectory(const std::string& path) override;
  CheckResult writeAccess(const std::string& path) override;
  EntryStatus status(const std::string& path) override;
  EntryStatus linkStatus(const std::string& path) override;
  OpenResult openFolder(const std::string& path) override;
  OpenResult openFolderIn(FileHandle folder, const std::string& name) override;
  OpenResult openIn(FileHandle folder, const std::string& name, Access access) override;
  DirectoryListing listFolder(FileHandle folder) override;
  EntryStatus statusIn(FileHandle folder, const std::string& name, bool followLink) override;
  // Ctrl-C, Ctrl-Break and a closed console are taken only after the step.
  void withEndsHeld(const std::function<void()>& step) override;
  std::string errorText(int code) override;

 private:
  bool asListed(FileHandle folder, const std::string& name, const FileIdentity& opened) const;

  // The file index of each folder entry of each open folder, as its last
  // listing told them: a subfolder is opened only as the folder that was
  // listed. The folder's name was looked up again when it was opened, and
  // wine, for one, follows a Unix link there even where the reparse point
  // itself was asked for.
  std::map<FileHandle, std::map<std::string, std::uint64_t>> listedFolders_;
};

// What tells the file that `handle` has open from every other: nothing
// (all zero) where the system does not say.
FileIdentity identityOfHandle(FileHandle handle);

// The system's form of a host path: "C:/Games/MAP.PUD" is
// "\\?\C:\Games\MAP.PUD".
std::wstring systemPath(const std::string& path);

}  // namespace pelmora
