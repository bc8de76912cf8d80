#include "platform/windows/system_error_codes.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace pelmora::windows {
namespace {

struct Case {
  std::uint32_t code;
  SysError opening;
  SysError creating;
};

// The codes Windows (and wine) give for the refusals a map file can meet.
TEST(WindowsErrorCodes, EachCodeIsItsRefusal) {
  const std::vector<Case> cases = {
      {0, SysError::None, SysError::None},
      {2, SysError::FileNotFound, SysError::FileNotFound},
      {3, SysError::PathNotFound, SysError::PathNotFound},
      {15, SysError::PathNotFound, SysError::PathNotFound},  // no such drive
      {5, SysError::AccessDenied, SysError::AccessDenied},
      {32, SysError::SharingViolation, SysError::SharingViolation},
      {33, SysError::SharingViolation, SysError::SharingViolation},  // a lock
      {19, SysError::WriteProtected, SysError::WriteProtected},
      {21, SysError::NotReady, SysError::NotReady},
      {23, SysError::DeviceError, SysError::DeviceError},
      {31, SysError::DeviceError, SysError::DeviceError},
      {112, SysError::NoSpace, SysError::DirectoryFull},
      {39, SysError::NoSpace, SysError::DirectoryFull},
      {82, SysError::DirectoryFull, SysError::DirectoryFull},
      {4, SysError::TooManyOpenFiles, SysError::TooManyOpenFiles},
      {8, SysError::OutOfMemory, SysError::OutOfMemory},
      {206, SysError::NameTooLong, SysError::NameTooLong},
      {80, SysError::Other, SysError::Other},   // the file came into being meanwhile
      {131, SysError::Other, SysError::Other},  // a negative seek
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sysErrorOf(c.code, false), c.opening) << "code " << c.code;
    EXPECT_EQ(sysErrorOf(c.code, true), c.creating) << "code " << c.code << " creating";
  }
}

}  // namespace
}  // namespace pelmora::windows
