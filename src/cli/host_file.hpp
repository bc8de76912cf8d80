#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_system.hpp"

namespace pelmora {

// One file named by its host path, open through the platform for the time
// of one command's work on it. Every refusal is thrown as a PathFailure.
class HostFile {
 public:
  HostFile(FileSystem& files, const std::string& path, Access access);
  ~HostFile();
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // Reads `count` bytes at `offset`, or as many as the file holds there,
  // however few the system hands over at a time; returns how many.
  std::size_t read(std::int64_t offset, std::uint8_t* into, std::size_t count);
  void write(std::int64_t offset, std::uint8_t byte);
  // Closes now, so that a refusal of the close is reported.
  void close();

 private:
  FileSystem& files_;
  FileHandle handle_ = NoFileHandle;
  bool open_ = false;
};

}  // namespace pelmora
