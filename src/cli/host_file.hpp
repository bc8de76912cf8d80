#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "mapformat/map_access.hpp"
#include "platform/file_system.hpp"

namespace pelmora {

// One file named by its host path, open through the platform for the time
// of one command's work on it. Every refusal is thrown as a PathFailure.
class HostFile : public MapAccess {
 public:
  HostFile(FileSystem& files, const std::string& path, Access access);
  // The file at `path` as `opened` (with `access`) left it: open, or refused.
  HostFile(FileSystem& files, const std::string& path, Access access, const OpenResult& opened);
  ~HostFile() override;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // Holds the file against every other change that asks for the same, the
  // dialogue's included, until it is closed; refused when one holds it.
  // The file held is the one the path names once the hold is taken: a
  // change that replaced the map whole while this one opened it leaves the
  // old file with no name, and the path is opened again.
  void lock();
  // Puts a map of `bytes` in the place of this one, all or nothing, the
  // hold kept until the new map has the name.
  void replaceWhole(std::span<const std::uint8_t> bytes);
  // Which file the path names once replaceWhole has put the new map there;
  // nothing before, or where the system does not tell.
  const FileIdentity& replacedBy() const { return replacedBy_; }
  // Refused as lock() would be, without holding the file.
  void checkNotHeld();
  bool isRegularFile() override { return regularFile_; }
  void writeWhole(const TerrainWrite& write) override;
  [[noreturn]] void refuse(MapRefusal why) override;
  std::size_t readAt(std::int64_t offset, std::uint8_t* into, std::size_t count) override {
    return read(offset, into, count);
  }
  // Closes now, so that a refusal of the close is reported.
  void close();
  // Which file it is: the same for every name of it.
  const FileIdentity& identity() const { return identity_; }

 private:
  // Reads `count` bytes at `offset`, or as many as the file holds there,
  // however few the system hands over at a time; returns how many.
  std::size_t read(std::int64_t offset, std::uint8_t* into, std::size_t count);

  void take(const OpenResult& opened);

  FileSystem& files_;
  std::string path_;
  Access access_;
  FileHandle handle_ = NoFileHandle;
  FileIdentity identity_;
  FileIdentity replacedBy_;
  bool regularFile_ = false;
  bool open_ = false;
};

}  // namespace pelmora
