#pragma once

#include <cstdint>

#include "platform/file_system.hpp"

namespace pelmora::windows {

// A Windows error code (GetLastError) in the terms the file service reasons
// in.
SysError sysErrorOf(std::uint32_t code);

}  // namespace pelmora::windows
