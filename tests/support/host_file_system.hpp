#pragma once

// The real file system of the system the tests run on.
#ifdef _WIN32
#include "platform/windows/windows_file_system.hpp"
#else
#include "platform/linux/posix_file_system.hpp"
#endif

namespace pelmora::testing {

#ifdef _WIN32
using HostFileSystem = WindowsFileSystem;
#else
using HostFileSystem = PosixFileSystem;
#endif

}  // namespace pelmora::testing
