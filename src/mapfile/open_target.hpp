#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mapfile/name_rules.hpp"
#include "platform/file_system.hpp"

namespace pelmora {

// What a typed file name turns out to name: a device, or a file with its
// resolved name (drive, directory, 8.3 form) and the host path it was found
// under.
struct OpenTarget {
  std::optional<Device> device;
  // At most 129 characters; the typed name for a device. A long-named folder
  // of the current directory whose parent was not listed (see below) is
  // spelled by its first alias here.
  std::string resolvedName;
  std::string hostPath;
};

// Turns the typed name (not empty) into what is opened, against the drives
// that `files` reports (on Linux one drive, C:, whose root is the host's
// root and whose current directory is the working directory), their current
// folders written in DOS names. A name that begins at a drive's current
// folder is looked up from the real folder, and ".." leads to its real
// parent. Raises a RunTimeFailure for a name that the name rules refuse.
// The current folder's long names take their parents' listings only where
// the name comes so near the longest resolved name that their exact lengths
// tell whether it is refused: a parent may hold thousands of entries, and
// the outcome is the same as with the folder in exact DOS names.
OpenTarget resolveOpenTarget(std::string_view typed, FileSystem& files);

// The same against the given drive table (hostDrives: every parent listed).
OpenTarget resolveOpenTargetIn(std::string_view typed, const DriveTable& drives, FileSystem& files);

// The drive table of the host, as `files` reports its drives.
DriveTable hostDrives(FileSystem& files);

}  // namespace pelmora
