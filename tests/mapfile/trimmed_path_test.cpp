#include "mapfile/trimmed_path.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pelmora {
namespace {

constexpr PathForm Windows = PathForm::Windows;
constexpr PathForm Posix = PathForm::Posix;

// Windows opens "islands.pud." and "islands.pud  " as islands.pud; a Linux
// name may end in anything.
TEST(TrimmedPath, DropsTheLastNamesTrailingDotsAndSpacesOnWindowsAlone) {
  struct Case {
    const char* path;
    PathForm form;
    const char* trimmed;
  };
  const Case cases[] = {
      {"islands.pud.", Windows, "islands.pud"},
      {"islands.pud. . ", Windows, "islands.pud"},
      {"Maps/islands.pud...", Windows, "Maps/islands.pud"},
      {"C:/Maps/Ice war (old).pud  ", Windows, "C:/Maps/Ice war (old).pud"},
      {"C:islands.pud.", Windows, "C:islands.pud"},
      {"Maps./islands.pud", Windows, "Maps./islands.pud"},  // only the last name
      {"Maps.", Windows, "Maps"},
      {"Maps/", Windows, "Maps/"},
      {".", Windows, "."},
      {"..", Windows, ".."},
      {"Maps/..", Windows, "Maps/.."},
      {"...", Windows, "..."},  // nothing would be left of it
      {"C:/", Windows, "C:/"},
      {"C:", Windows, "C:"},
      {"*.", Windows, "*."},  // a pattern: names without an extension
      {"a?.pud.", Windows, "a?.pud."},
      {"//?/C:/Maps/islands.pud.", Windows, "//?/C:/Maps/islands.pud."},  // as it is
      {"islands.pud", Windows, "islands.pud"},
      {"islands.pud.", Posix, "islands.pud."},
      {"islands.pud ", Posix, "islands.pud "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trimmedAsTheSystemDoes(c.path, c.form), c.trimmed) << '"' << c.path << '"';
  }
}

}  // namespace
}  // namespace pelmora
