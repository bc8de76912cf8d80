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
  std::string resolvedName;  // at most 129 characters; the typed name for a device
  std::string hostPath;
};

// Turns the typed name (not empty) into what is opened, against the drives
// that `files` reports (on Linux one drive, C:, whose root is the host's
// root and whose current directory is the working directory), their current
// folders written in DOS names. A name that begins at a drive's current
// folder is looked up from the real folder, and ".." leads to its real
// parent. Raises a RunTimeFailure for a name that the name rules refuse.
OpenTarget resolveOpenTarget(std::string_view typed, FileSystem& files);

// The drive table of the host, as `files` reports its drives.
DriveTable hostDrives(FileSystem& files);

}  // namespace pelmora
