#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "support/host_file_system.hpp"

namespace pelmora::testing {

// The real file system, but opens of the listed kinds of access are refused
// as a file that may not be written would refuse them for a user who does
// not own it (tests run as root, for whom permission bits mean nothing), and
// the listed writes fail.
class RefusingFileSystem : public HostFileSystem {
 public:
  std::set<Access> refused;
  SysError refusal = SysError::AccessDenied;
  int opens = 0;
  int reads = 0;
  int writes = 0;
  int closes = 0;
  // The close with this count (from 1) reports a device error, as a file
  // system that writes back only at the close may; the handle is gone all
  // the same, as on Linux.
  int refusedClose = 0;
  // Writes that fail, by their number counted from 1, and how.
  std::map<int, SysError> failingWrites;
  // Writes that put only so many of their bytes into the file, by number.
  std::map<int, std::size_t> shortWrites;

  std::function<void()> onOpen;
  std::function<void()> onClose;  // before the close, counted from 0 there

  OpenResult open(const std::string& path, Access access) override {
    ++opens;
    if (onOpen) onOpen();
    if (refused.count(access)) return OpenResult{refusal, NoFileHandle};
    return HostFileSystem::open(path, access);
  }
  TransferResult readAt(FileHandle handle, std::int64_t offset, std::uint8_t* into,
                        std::size_t count) override {
    ++reads;
    return HostFileSystem::readAt(handle, offset, into, count);
  }
  TransferResult writeAt(FileHandle handle, std::int64_t offset, const std::uint8_t* bytes,
                         std::size_t count) override {
    ++writes;
    if (const auto failing = failingWrites.find(writes); failing != failingWrites.end()) {
      return TransferResult{failing->second, 0};
    }
    if (const auto cut = shortWrites.find(writes); cut != shortWrites.end()) {
      count = std::min(count, cut->second);
    }
    return HostFileSystem::writeAt(handle, offset, bytes, count);
  }
  CloseResult close(FileHandle handle) override {
    if (onClose) onClose();
    const CloseResult closed = HostFileSystem::close(handle);
    return ++closes == refusedClose ? CloseResult{SysError::DeviceError, 0} : closed;
  }
};

}  // namespace pelmora::testing
