#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>

#include "e2e/unique_fd.hpp"

namespace pelmora::e2e {

// Watches folders for anything that writes: a close after a writing open
// (even one that wrote nothing), a change of bytes or of attributes, a new,
// removed or renamed entry.
class WriteWatch {
 public:
  explicit WriteWatch(const std::filesystem::path& folder)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    watching_ = fd_ && add(folder);
  }
  // Watches one more folder too.
  void watch(const std::filesystem::path& folder) { watching_ = watching_ && add(folder); }
  bool watching() const { return watching_; }
  bool sawWrites() const {
    char events[4096];
    return ::read(fd_.get(), events, sizeof events) > 0;
  }

 private:
  bool add(const std::filesystem::path& folder) {
    return ::inotify_add_watch(
               fd_.get(), folder.c_str(),
               IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVE) >= 0;
  }

  UniqueFd fd_;
  bool watching_ = false;
};

}  // namespace pelmora::e2e
