#pragma once

#include <cstdint>

#include "platform/file_system.hpp"

namespace pelmora::windows {

// A Windows error code (GetLastError) in the terms the file service reasons
// in. `creating`: the refusal of a new file, where a full disk means that no
// directory entry could be made.
SysError sysErrorOf(std::uint32_t code, bool creating);

}  // namespace pelmora::windows
