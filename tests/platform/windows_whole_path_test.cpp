/*
 * Checks how wholePath makes a path full, resolving relative parts against the process's folder
 * or, for a path that names a drive, against the folder a callback gives for that drive. One test
 * runs a table of paths over folders on C: and D:, the other offers no drive to start from and
 * expects the path back unchanged.
 */
#include "platform/windows/whole_path.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelmora::windows {
namespace {

// The folder of D: is two levels deep so that d:..\x has a level to lose and becomes D:\Games\x;
// other letters get their root.
std::wstring driveFolder(wchar_t letter) {
  if (letter == L'D' || letter == L'd') return L"D:\\Games\\War2";
  return std::wstring{letter, L':', L'\\'};
}

TEST(WindowsWholePath, EveryPathFromADrivesRootWithoutTheSystemsRewriting) {
  struct Case {
    std::wstring path;
    std::wstring whole;
  };
  const std::vector<Case> cases = {
      {L"C:\\MAPS\\W.PUD", L"\\\\?\\C:\\MAPS\\W.PUD"},
      {L"C:\\", L"\\\\?\\C:\\"},
      {L"C:", L"\\\\?\\C:\\Users\\Ann"},  // the drive's current folder: C: is the process's
      {L"w.pud", L"\\\\?\\C:\\Users\\Ann\\w.pud"},
      {L".\\maps\\w.pud", L"\\\\?\\C:\\Users\\Ann\\maps\\w.pud"},
      {L"..\\Bob\\w.pud", L"\\\\?\\C:\\Users\\Bob\\w.pud"},
      {L"..\\..\\..\\..\\w.pud", L"\\\\?\\C:\\w.pud"},  // ".." stops at the root
      {L"\\w.pud", L"\\\\?\\C:\\w.pud"},
      {L"D:w.pud", L"\\\\?\\D:\\Games\\War2\\w.pud"},
      {L"d:..\\x", L"\\\\?\\D:\\Games\\x"},
      {L"D:\\w.pud", L"\\\\?\\D:\\w.pud"},
      {L"maps\\", L"\\\\?\\C:\\Users\\Ann\\maps\\"},
      // Device names stay names of files.
      {L"NUL", L"\\\\?\\C:\\Users\\Ann\\NUL"},
      {L"maps\\con.pud", L"\\\\?\\C:\\Users\\Ann\\maps\\con.pud"},
      {L"\\\\server\\share\\w.pud", L"\\\\server\\share\\w.pud"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wholePath(c.path, L"C:\\Users\\Ann",
                        [](wchar_t d) {
                          // C: must give the process's own folder, or the row for a bare C: would
                          // contradict the relative rows.
                          return d == L'C' || d == L'c' ? std::wstring(L"C:\\Users\\Ann")
                                                        : driveFolder(d);
                        }),
              c.whole)
        << std::string(c.path.begin(), c.path.end());
  }
}

TEST(WindowsWholePath, NoDriveToStartFromLeavesThePath) {
  const auto none = [](wchar_t) { return std::wstring(); };
  // A share has no drive letter, so it offers no root either.
  EXPECT_EQ(wholePath(L"w.pud", L"\\\\server\\share", none), L"w.pud");
  EXPECT_EQ(wholePath(L"w.pud", L"", none), L"w.pud");
}

}  // namespace
}  // namespace pelmora::windows
