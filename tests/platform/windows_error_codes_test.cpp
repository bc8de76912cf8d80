#include "platform/windows/system_error_codes.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace pelmora::windows {
namespace {

struct Case {
  std::uint32_t code;
  SysError error;
};

// The codes Windows (and wine) give for the refusals a map file can meet.
TEST(WindowsErrorCodes, EachCodeIsItsRefusal) {
  const std::vector<Case> cases = {
      {0, SysError::None},
      {2, SysError::FileNotFound},
      {3, SysError::PathNotFound},
      {15, SysError::PathNotFound},  // no such drive
      {5, SysError::AccessDenied},
      {32, SysError::SharingViolation},
      {33, SysError::SharingViolation},  // a lock
      {19, SysError::WriteProtected},
      {21, SysError::NotReady},
      {23, SysError::DeviceError},
      {31, SysError::DeviceError},
      {112, SysError::NoSpace},
      {39, SysError::NoSpace},
      {82, SysError::DirectoryFull},
      {4, SysError::TooManyOpenFiles},
      {8, SysError::OutOfMemory},
      {206, SysError::NameTooLong},
      {80, SysError::Other},   // a file that already exists
      {131, SysError::Other},  // a negative seek
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sysErrorOf(c.code), c.error) << "code " << c.code;
  }
}

}  // namespace
}  // namespace pelmora::windows
