#pragma once

#include "platform/file_system.hpp"

namespace pelmora {

// Files through POSIX calls, without buffering of our own: every read and
// write is one positioned system call.
class PosixFileSystem : public FileSystem {
 public:
  OpenResult open(const std::string& path, Access access) override;
  OpenResult create(const std::string& path) override;
  SysError close(FileHandle handle) override;
  SysError setRawDevice(FileHandle handle) override;
  TransferResult readAt(FileHandle handle, std::int64_t offset, std::uint8_t* into,
                        std::size_t count) override;
  TransferResult writeAt(FileHandle handle, std::int64_t offset, const std::uint8_t* bytes,
                         std::size_t count) override;
  HostDrives drives() override;
  bool entryExists(const std::string& path) override;
  DirectoryListing listDirectory(const std::string& path) override;
};

}  // namespace pelmora
