#pragma once

#include <optional>

#include "failure/run_time_failure.hpp"
#include "platform/file_system.hpp"

namespace pelmora {

// A refusal that the system reports at the device level (drive not ready,
// write-protected or unreadable medium, device fault) fails at once, with
// no retry; these are its kinds. Nothing for other refusals.
std::optional<FailureKind> deviceLevelFailure(SysError error, bool characterDevice);

// An operation refused because access is denied: on a character device an
// I/O error, otherwise a lock or sharing violation is "permission denied"
// and anything else a path/file access error.
FailureKind refusedAccess(SysError error, bool characterDevice);

// A refused read, write or close.
[[noreturn]] void failTransfer(SysError error, bool characterDevice);

}  // namespace pelmora
