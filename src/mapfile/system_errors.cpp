/*
 * Maps a refused system call to the failure kind the program raises, asking about the device
 * first, then a full disk, and treating the rest as refused access.
 */
#include "mapfile/system_errors.hpp"

namespace pelmora {

std::optional<FailureKind> deviceLevelFailure(SysError error, bool characterDevice) {
  switch (error) {
    case SysError::NotReady:
      return FailureKind::DiskNotReady;
    case SysError::WriteProtected:
      return FailureKind::PermissionDenied;
    case SysError::DeviceError:
      return characterDevice ? FailureKind::DeviceIoError : FailureKind::DiskMediaError;
    case SysError::OutOfMemory:
      return FailureKind::OutOfMemory;
    default:
      return std::nullopt;
  }
}

FailureKind refusedAccess(SysError error, bool characterDevice) {
  // Asked first, so a sharing violation on a character device is an I/O error too.
  if (characterDevice) return FailureKind::DeviceIoError;
  if (error == SysError::SharingViolation) return FailureKind::PermissionDenied;
  return FailureKind::PathFileAccessError;
}

void failTransfer(SysError error, bool characterDevice) {
  // A write-protected disk must be caught here: refusedAccess would make it PathFileAccessError,
  // not PermissionDenied.
  if (auto kind = deviceLevelFailure(error, characterDevice)) throw RunTimeFailure(*kind);
  if (error == SysError::NoSpace) throw RunTimeFailure(FailureKind::DiskFull);
  throw RunTimeFailure(refusedAccess(error, characterDevice));
}

}  // namespace pelmora
