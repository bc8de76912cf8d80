#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.hpp"

namespace pelmora {

// The device names that a typed name can stand for.
enum class Device : std::uint8_t { Kybd, Scrn, Cons, Com1, Com2, Lpt1, Lpt2, Lpt3, Pipe };

// What a typed file name turns out to name: a device, or a file with its
// resolved name (drive, directory, 8.3 form) and the host path it was found
// under.
struct OpenTarget {
  std::optional<Device> device;
  std::string resolvedName;  // at most 129 characters; the typed name for a device
  std::string hostPath;
};

// Turns the typed name (not empty) into what is opened. Raises a
// RunTimeFailure for a name that the name rules refuse.
OpenTarget resolveOpenTarget(std::string_view typed, FileSystem& files);

}  // namespace pelmora
