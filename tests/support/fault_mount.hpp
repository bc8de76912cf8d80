#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelmora::testing {

// Why the tests that need the fault file system cannot run on this machine
// (no /dev/fuse, or a build without libfuse3); nothing when they can.
std::optional<std::string> fuseMissing();

// The tests' own FUSE file system (tests/faultfs) mounted on `mountPoint`,
// showing the files of `backing` and misbehaving as `faults` ask
// ("--short-reads=4", "--fail-writes=2:EIO", "--block-reads"). Unmounted
// and stopped when it goes.
class FaultMount {
 public:
  FaultMount(const std::filesystem::path& backing, const std::filesystem::path& mountPoint,
             const std::vector<std::string>& faults);
  ~FaultMount();
  FaultMount(const FaultMount&) = delete;
  FaultMount& operator=(const FaultMount&) = delete;

  // Nothing when it is mounted, else why not.
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  void stop();

  std::filesystem::path mountPoint_;
  pid_t pid_ = -1;
  bool mounted_ = false;
  std::optional<std::string> failure_;
};

}  // namespace pelmora::testing
