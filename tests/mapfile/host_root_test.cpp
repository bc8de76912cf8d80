#include "mapfile/host_root.hpp"

#include <gtest/gtest.h>

#include <string>

#include "mapfile/host_match.hpp"

namespace pelmora {
namespace {

constexpr PathForm Windows = PathForm::Windows;
constexpr PathForm Posix = PathForm::Posix;

// The root is what the walk and the patterns never take for a name: a
// drive's, a share's, or a prefix's "?" or ":" is never a pattern, nor a
// folder of the working folder.
TEST(HostRoot, IsWhereAPathStarts) {
  struct Case {
    const char* path;
    PathForm form;
    const char* root;
  };
  const Case cases[] = {
      {"C:/Maps/x.pud", Windows, "C:/"},
      {"c:/", Windows, "c:/"},
      {"C://x.pud", Windows, "C://"},
      {"C:x.pud", Windows, "C:"},
      {"C:", Windows, "C:"},
      {"C:.", Windows, "C:"},
      {"/Maps/x.pud", Windows, "/"},
      {"Maps/x.pud", Windows, ""},
      {"*.pud", Windows, ""},
      {"?:/x.pud", Windows, ""},  // no drive: a pattern
      {"1:/x.pud", Windows, ""},
      {"//?/C:/Maps/x.pud", Windows, "//?/C:/"},
      {"//?/C:", Windows, "//?/C:"},
      {"//./C:/x.pud", Windows, "//./C:/"},
      {"//?/UNC/server/share/x.pud", Windows, "//?/UNC/server/share/"},
      {"//?/unc/server/share", Windows, "//?/unc/server/share"},
      {"//?/Volume{12-34}/x.pud", Windows, "//?/Volume{12-34}/"},
      {"//./PhysicalDrive0", Windows, "//./PhysicalDrive0"},
      {"//server/share/Maps/x.pud", Windows, "//server/share/"},
      {"//server/share", Windows, "//server/share"},
      {"//server", Windows, "//server"},
      {"///x.pud", Windows, "///"},
      {"C:/Maps/x.pud", Posix, ""},
      {"C:x.pud", Posix, ""},
      {"/x.pud", Posix, "/"},
      {"//?/C:/x.pud", Posix, "//"},
      {"//server/share/x.pud", Posix, "//"},
      {"x.pud", Posix, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(c.path).substr(0, hostRootLength(c.path, c.form)), c.root)
        << c.path << (c.form == Windows ? " on Windows" : " on Linux");
  }
}

// The folder listed for a path is the folder its name is opened in: the
// root itself for a name just below it.
TEST(HostRoot, ParentAndNameKeepTheRootWhole) {
  struct Case {
    const char* path;
    PathForm form;
    const char* parent;
    const char* name;
  };
  const Case cases[] = {
      {"C:/x.pud", Windows, "C:/", "x.pud"},
      {"C:x.pud", Windows, "C:", "x.pud"},
      {"C:Maps/x.pud", Windows, "C:Maps", "x.pud"},
      {"C:/Maps/x.pud", Windows, "C:/Maps", "x.pud"},
      {"C:", Windows, "C:", ""},
      {"C:/", Windows, "C:/", ""},
      {"C:/.", Windows, "C:/", "."},
      {"//?/C:/x.pud", Windows, "//?/C:/", "x.pud"},
      {"//?/C:/Maps/x.pud", Windows, "//?/C:/Maps", "x.pud"},
      {"//server/share/x.pud", Windows, "//server/share/", "x.pud"},
      {"/x.pud", Windows, "/", "x.pud"},
      {"x.pud", Windows, ".", "x.pud"},
      {"Maps/*.pud", Windows, "Maps", "*.pud"},
      {"C:x.pud", Posix, ".", "C:x.pud"},
      {"C:/x.pud", Posix, "C:", "x.pud"},
      {"/x.pud", Posix, "/", "x.pud"},
      {"a/b/c.pud", Posix, "a/b", "c.pud"},
      {"c.pud", Posix, ".", "c.pud"},
  };
  for (const Case& c : cases) {
    const auto [parent, name] = parentAndName(c.path, c.form);
    EXPECT_EQ(parent, c.parent) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
}

// A name below a drive's letter alone stays in the drive's current folder:
// a separator between them would move it to the drive's root.
TEST(HostRoot, ANameJoinedToADriveLetterStaysInItsCurrentFolder) {
  EXPECT_EQ(joinedHostPath("C:", "x.pud", Windows), "C:x.pud");
  EXPECT_EQ(joinedHostPath("C:/", "x.pud", Windows), "C:/x.pud");
  EXPECT_EQ(joinedHostPath("C:Maps", "x.pud", Windows), "C:Maps/x.pud");
  EXPECT_EQ(joinedHostPath("//server/share", "x.pud", Windows), "//server/share/x.pud");
  EXPECT_EQ(joinedHostPath("C:", "x.pud", Posix), "C:/x.pud");
  EXPECT_TRUE(isDriveFolder("d:", Windows));
  EXPECT_FALSE(isDriveFolder("d:", Posix));
  EXPECT_FALSE(isDriveFolder("d:/", Windows));
}

}  // namespace
}  // namespace pelmora
