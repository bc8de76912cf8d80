#include "mapfile/host_match.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

#include "mapfile/open_target.hpp"
#include "platform/linux/posix_file_system.hpp"
#include "support/temp_folder.hpp"
#include "support/working_directory.hpp"

namespace pelmora {
namespace {

TEST(FoldedHostName, IsTheFormThatATypedNameResolvesTo) {
  EXPECT_EQ(foldedHostName("map.pud"), "MAP.PUD");
  EXPECT_EQ(foldedHostName("Map.pudfile"), "MAP.PUD");
  EXPECT_EQ(foldedHostName("AbcdefghiJ"), "ABCDEFGH.IJ");
  EXPECT_EQ(foldedHostName("campaign maps"), "CAMPAIGN. MA");
  // Characters are counted, not bytes: the a umlaut is one of eight.
  EXPECT_EQ(foldedHostName("\xc3\xa4"
                           "bcdefghij"),
            "\xc3\xa4"
            "BCDEFGH.IJ");
  EXPECT_EQ(foldedHostName("crisscross.pud"), std::nullopt);
  EXPECT_EQ(foldedHostName("a.b.c"), std::nullopt);
  EXPECT_EQ(foldedHostName(".profile"), std::nullopt);
}

// Typed names resolved in a folder of the test's own, which is the working
// directory.
class HostMatch : public ::testing::Test {
 protected:
  void files(std::initializer_list<const char*> names) {
    for (const char* name : names) folder.write(name, name);
  }
  std::string hostPathOf(std::string_view typed) {
    return resolveOpenTarget(typed, system).hostPath;
  }
  std::string here(const std::string& name) const { return (canonical / name).string(); }

  testing::TempFolder folder;
  testing::WorkingDirectory inFolder{folder.path()};
  std::filesystem::path canonical = std::filesystem::canonical(folder.path());
  PosixFileSystem system;
};

// The exact spelling of a resolved component is its upper-cased one, and
// that comes first in byte order among the spellings that upper-case to it.
TEST_F(HostMatch, UpperCasedSpellingsMatchFirstInByteOrder) {
  files({"mAp.pud", "map.pud", "Map.pud"});
  EXPECT_EQ(hostPathOf("map.pud"), here("Map.pud"));
  files({"MAP.PUD"});
  EXPECT_EQ(hostPathOf("map.pud"), here("MAP.PUD"));
}

TEST_F(HostMatch, UpperCasedSpellingsComeBeforeThe83Form) {
  files({"MAP.PUDX", "map.pud"});
  EXPECT_EQ(hostPathOf("MAP.PUD"), here("map.pud"));
}

TEST_F(HostMatch, The83FormMatchesFirstInByteOrder) {
  files({"map.pudz", "Map.pudy", "map.pudx"});
  EXPECT_EQ(hostPathOf("MAP.PUD"), here("Map.pudy"));
  files({"AbcdefghiJ", "abcdefghijk"});
  EXPECT_EQ(hostPathOf("abcdefghij"), here("AbcdefghiJ"));
  EXPECT_EQ(hostPathOf("abcdefgh.ijk"), here("abcdefghijk"));
}

TEST_F(HostMatch, EachDirectoryOnTheWayIsMatched) {
  std::filesystem::create_directories(folder.path() / "Campaign Maps" / "Winter");
  folder.write("Campaign Maps/Winter/Ice.pud", "");
  EXPECT_EQ(hostPathOf("campaign maps\\winter/ice.pud"), here("Campaign Maps/Winter/Ice.pud"));
  EXPECT_EQ(hostPathOf("campaign maps\\winter\\..\\winter\\.\\ice.pud"),
            here("Campaign Maps/Winter/Ice.pud"));
}

TEST_F(HostMatch, NamesOfTheCodePageAreFoundInUtf8) {
  files({"\xc3\xa4rger.pud",
         "\xc3\xa4"
         "bcdefghij"});
  EXPECT_EQ(hostPathOf("\x84rger.pud"), here("\xc3\xa4rger.pud"));
  EXPECT_EQ(hostPathOf("\x84"
                       "bcdefghij"),
            here("\xc3\xa4"
                 "bcdefghij"));
}

TEST_F(HostMatch, WhatMatchesNothingKeepsItsResolvedSpelling) {
  files({"map.pud"});
  EXPECT_EQ(hostPathOf("none.pud"), here("NONE.PUD"));
  EXPECT_EQ(hostPathOf("nodir\\map.pud"), here("NODIR/MAP.PUD"));
  EXPECT_EQ(hostPathOf("map.pud\\x"), here("map.pud/X"));
}

TEST_F(HostMatch, AbsoluteNamesWalkFromTheHostRoot) {
  EXPECT_EQ(hostPathOf("\\dev\\null"), "/dev/null");
  EXPECT_EQ(hostPathOf("c:/DEV/Null"), "/dev/null");
  EXPECT_EQ(hostPathOf("\\"), "/");
}

}  // namespace
}  // namespace pelmora
