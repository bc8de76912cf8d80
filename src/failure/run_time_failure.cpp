/*
 * Gives each failure kind its fixed wording and builds the exception that carries both the kind
 * and that wording.
 */
#include "failure/run_time_failure.hpp"

#include <string>

namespace pelmora {

// The views point at string literals, so they stay valid for the whole run and can outlive the
// failure they describe.
std::string_view describe(FailureKind kind) {
  switch (kind) {
    case FailureKind::BadFileNameOrNumber:
      return "Bad file name or number";
    case FailureKind::FileNotFound:
      return "File not found";
    case FailureKind::PathNotFound:
      return "Path not found";
    case FailureKind::PathFileAccessError:
      return "Path/File access error";
    case FailureKind::PermissionDenied:
      return "Permission denied";
    case FailureKind::TooManyFiles:
      return "Too many files";
    case FailureKind::BadFileMode:
      return "Bad file mode";
    case FailureKind::FileAlreadyOpen:
      return "File already open";
    case FailureKind::BadRecordNumber:
      return "Bad record number";
    case FailureKind::DiskFull:
      return "Disk full";
    case FailureKind::DeviceIoError:
      return "Device I/O error";
    case FailureKind::DiskNotReady:
      return "Disk not ready";
    case FailureKind::DiskMediaError:
      return "Disk-media error";
    case FailureKind::DeviceFault:
      return "Device fault";
    case FailureKind::OutOfMemory:
      return "Out of memory";
    case FailureKind::BadFileName:
      return "Bad file name";
    case FailureKind::DeviceUnavailable:
      return "Device unavailable";
    case FailureKind::InputPastEnd:
      return "Input past end";
    case FailureKind::NotAMapFile:
      return "Not a map file";
  }
  // Reached only by a value that matches no enumerator, such as one cast from a number.
  return "Unknown error";
}

// The base is built before kind_, so the text comes from the parameter. The base holds its own
// copy: for DiskFull, what() gives "Disk full".
RunTimeFailure::RunTimeFailure(FailureKind kind)
    : std::runtime_error(std::string(describe(kind))), kind_(kind) {}

}  // namespace pelmora
