#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/host_file_system.hpp"

namespace pelmora::testing {

// The real file system, but right before the first hold is taken, another
// change replaces the file at `path` whole, writing `replacement` beside it
// and renaming it over it, as a change that ended while this program opened
// the path would. The file this program opened then has no name any more.
class ReplacedBeforeHold : public HostFileSystem {
 public:
  ReplacedBeforeHold(std::string path, std::string replacement)
      : path_(std::move(path)), replacement_(std::move(replacement)) {}

  SysError lockExclusive(FileHandle handle) override {
    if (holds++ == 0) {
      const std::string beside = path_ + ".other";
      std::ofstream(beside, std::ios::binary) << replacement_;
      std::filesystem::rename(beside, path_);
    }
    return HostFileSystem::lockExclusive(handle);
  }

  int holds = 0;

 private:
  std::string path_;
  std::string replacement_;
};

}  // namespace pelmora::testing
