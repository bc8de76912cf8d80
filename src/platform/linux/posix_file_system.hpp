#pragma once

#include <functional>

#include "platform/file_system.hpp"

namespace pelmora {

class TerminalSession;

// Files through POSIX calls, without buffering of our own: every read and
// write is one positioned system call. A call that a signal interrupts is
// made again only after the terminal session has taken the signal in; that
// throws when the signal asks the program to end, so that a slow file never
// keeps an end from coming.
class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem() = default;
  explicit PosixFileSystem(TerminalSession& session) : session_(&session) {}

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
  void withEndsHeld(const std::function<void()>& step) override;
  std::string errorText(int code) override;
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

 private:
  // `path` from the folder `at` (AT_FDCWD: the working directory).
  OpenResult openAt(int at, const std::string& path, Access access);
  OpenResult openFolderAt(int at, const std::string& path, int flags);
  template <typename Call>
  auto restartAfterSignal(Call call);
  TransferResult writeAll(int fd, std::span<const std::uint8_t> bytes);

  TerminalSession* session_ = nullptr;
};

}  // namespace pelmora
