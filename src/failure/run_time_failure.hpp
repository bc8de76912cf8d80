#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace pelmora {

// The kinds of run-time failure. The error trap's screen is the same for
// them all; the kind shows in the line on standard error that follows it,
// and in the report line of a failure that could not reach the trap.
enum class FailureKind : std::uint8_t {
  BadFileNameOrNumber,
  FileNotFound,
  PathNotFound,
  PathFileAccessError,
  PermissionDenied,
  TooManyFiles,
  BadFileMode,
  FileAlreadyOpen,
  BadRecordNumber,
  DiskFull,
  DeviceIoError,
  DiskNotReady,
  DiskMediaError,
  DeviceFault,
  OutOfMemory,
  BadFileName,
  DeviceUnavailable,
  InputPastEnd,
  NotAMapFile,
};

std::string_view describe(FailureKind kind);

// A service that cannot carry out an operation throws this; it unwinds to
// the error trap. No service returns an error code.
class RunTimeFailure : public std::runtime_error {
 public:
  explicit RunTimeFailure(FailureKind kind);
  FailureKind kind() const { return kind_; }

 private:
  FailureKind kind_;
};

}  // namespace pelmora
