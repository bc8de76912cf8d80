#include "mapfile/host_match.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "mapfile/dos_names.hpp"
#include "mapfile/file_service.hpp"
#include "mapfile/open_target.hpp"
#include "platform/linux/posix_file_system.hpp"
#include "support/failure_of.hpp"
#include "support/temp_folder.hpp"
#include "support/unprivileged.hpp"
#include "support/working_directory.hpp"

namespace pelmora {
namespace {

using testing::failureOf;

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

TEST_F(HostMatch, LongNamesAreFoundByTheirDosNames) {
  files({"Castle 1 on 1.pud", "Circle BNE.pud", "Circle for Two BNE.pud", ".hidden.pud"});
  std::filesystem::create_directories(folder.path() / "Warcraft II" / "My Maps");
  folder.write("Warcraft II/My Maps/(8)farscape2006.pud", "");
  EXPECT_EQ(hostPathOf("castle~1.pud"), here("Castle 1 on 1.pud"));
  EXPECT_EQ(hostPathOf("CIRCLE~1.PUD"), here("Circle BNE.pud"));
  EXPECT_EQ(hostPathOf("circle~2.pud"), here("Circle for Two BNE.pud"));
  EXPECT_EQ(hostPathOf("hidden~1.pud"), here(".hidden.pud"));
  EXPECT_EQ(hostPathOf("warcra~1\\mymaps~1\\(8)far~1.pud"),
            here("Warcraft II/My Maps/(8)farscape2006.pud"));
}

// A component matches the exact name, then an upper-cased one, then a DOS
// name, and only then an 8.3 fold.
TEST_F(HostMatch, The83FoldComesAfterTheDosNames) {
  // "ABCDEF~1pud" folds to ABCDEF~1.PUD and has the alias ABCDEF~1; the
  // other name has the alias ABCDEF~1.PUD.
  files({"ABCDEF~1pud", "Abcdef ghi.pud"});
  EXPECT_EQ(hostPathOf("abcdef~1.pud"), here("Abcdef ghi.pud"));
  EXPECT_EQ(hostPathOf("abcdef~1"), here("ABCDEF~1pud"));
  // A case twin after the first is reached by its alias.
  files({"MAP.PUD", "Map.pud"});
  EXPECT_EQ(hostPathOf("map.pud"), here("MAP.PUD"));
  EXPECT_EQ(hostPathOf("map~1.pud"), here("Map.pud"));
}

// Every DOS name of a folder, typed, opens its own entry, whatever else the
// folder holds: names whose fold is another entry's alias, a name equal to
// an alias, case twins.
TEST_F(HostMatch, EveryDosNameOpensItsOwnEntry) {
  const std::vector<std::vector<const char*>> folders = {
      {"Castle 1 on 1.pud", "castle~1pud"},
      {"Castle 1 on 1.pud", "castle~1.pud~"},
      {"Castle 1 on 1.pud", "CASTLE~1.PUD"},
      {"Castle 1 on 1.pud", "castle~1.pud", "Castle~1.pud", "CASTLE~2.pudx"},
  };
  for (const std::vector<const char*>& names : folders) {
    testing::TempFolder own;
    testing::WorkingDirectory inOwn{own.path()};
    const std::filesystem::path where = std::filesystem::canonical(own.path());
    for (const char* name : names) own.write(name, name);
    for (const DosNamedEntry& entry : dosNamesOf({names.begin(), names.end()})) {
      EXPECT_EQ(resolveOpenTarget(entry.dosName, system).hostPath,
                (where / entry.hostName).string())
          << entry.dosName << " typed in the folder with " << names[1];
    }
  }
}

// Counts the folders listed on the way.
class CountingFileSystem : public PosixFileSystem {
 public:
  DirectoryListing listDirectory(const std::string& path) override {
    listed.push_back(path);
    return PosixFileSystem::listDirectory(path);
  }
  std::vector<std::string> listed;
};

TEST_F(HostMatch, AnExactNameListsNoFolderOfItsOwn) {
  std::filesystem::create_directories(folder.path() / "MAPS");
  folder.write("MAPS/W.PUD", "");
  CountingFileSystem counting;
  EXPECT_EQ(resolveOpenTarget("maps\\w.pud", counting).hostPath, here("MAPS/W.PUD"));
  EXPECT_EQ(resolveOpenTarget(canonical.string() + "/maps/w.pud", counting).hostPath,
            here("MAPS/W.PUD"));
  for (const std::string& listed : counting.listed) {
    EXPECT_FALSE(listed.starts_with(canonical.string())) << listed;
  }
}

// The working directory is where a relative name starts, even where a
// sibling differs from it in case only: nothing above it is looked up again.
TEST(RelativeNames, StartInTheRealWorkingDirectory) {
  testing::TempFolder folder;
  std::filesystem::create_directories(folder.path() / "case" / "maps");
  std::filesystem::create_directories(folder.path() / "case" / "Maps");
  const std::string mine = folder.write("case/maps/map.pud", std::string(120, '\0'));
  const std::string sibling = folder.write("case/Maps/map.pud", std::string(120, '\0'));
  testing::WorkingDirectory inFolder(folder.path() / "case" / "maps");
  PosixFileSystem system;
  FileService service(system);
  service.OpenForCheck("map.pud", MapFile);
  service.Close(MapFile);
  service.OpenForUpdate("map.pud", MapFile);
  service.WriteAt(MapFile, 107, "\x03");
  service.Close(MapFile);
  EXPECT_EQ(testing::readFile(mine)[106], '\x03');
  EXPECT_EQ(testing::readFile(sibling), std::string(120, '\0'));
}

TEST(RelativeNames, GoUpToTheRealParent) {
  testing::TempFolder folder;
  std::filesystem::create_directories(folder.path() / "Warcraft II" / "My Maps");
  const std::string parentMap = folder.write("Warcraft II/Other map.pud", "");
  const std::string map = folder.write("Warcraft II/My Maps/Castle 1 on 1.pud", "");
  testing::WorkingDirectory inFolder(folder.path() / "Warcraft II" / "My Maps");
  PosixFileSystem system;
  const OpenTarget target = resolveOpenTarget("castle~1.pud", system);
  EXPECT_EQ(target.hostPath, map);
  EXPECT_TRUE(target.resolvedName.ends_with("\\WARCRA~1\\MYMAPS~1\\CASTLE~1.PUD"))
      << target.resolvedName;
  EXPECT_EQ(resolveOpenTarget("..\\otherm~1.pud", system).hostPath, parentMap);
  EXPECT_EQ(resolveOpenTarget("..\\mymaps~1\\..\\..\\warcra~1\\otherm~1.pud", system).hostPath,
            parentMap);
}

// A folder on the way that may be entered but not listed, as home folders
// often are: the user can still open a map below it by any of its names.
TEST(RelativeNames, NeedNoListingOfTheFoldersAbove) {
  testing::TempFolder folder;
  const std::filesystem::path home = folder.path() / "home";
  std::filesystem::create_directories(home / "maps");
  folder.write("home/maps/Map.pud", std::string(120, '\x01'));
  folder.write("home/maps/Castle 1 on 1.pud", std::string(120, '\x01'));
  using std::filesystem::perms;
  std::filesystem::permissions(folder.path(),
                               perms::owner_all | perms::group_exec | perms::others_exec);
  // Not even the owner may list it.
  std::filesystem::permissions(
      home, perms::owner_write | perms::owner_exec | perms::group_exec | perms::others_exec);
  std::filesystem::permissions(home / "maps", perms::all);
  const std::string maps = (home / "maps").string();
  const int status = testing::exitStatusOfUnprivileged([&] {
    if (::chdir(maps.c_str()) != 0) return 10;
    PosixFileSystem system;
    FileService service(system);
    for (const char* typed : {"map.pud", "castle~1.pud"}) {
      if (failureOf([&] { service.OpenForCheck(typed, MapFile); })) return 11;
      service.Close(MapFile);
    }
    return 0;
  });
  std::filesystem::permissions(home, perms::owner_all);
  EXPECT_EQ(status, 0);
}

TEST_F(HostMatch, AbsoluteNamesWalkFromTheHostRoot) {
  EXPECT_EQ(hostPathOf("\\dev\\null"), "/dev/null");
  EXPECT_EQ(hostPathOf("c:/DEV/Null"), "/dev/null");
  EXPECT_EQ(hostPathOf("\\"), "/");
}

}  // namespace
}  // namespace pelmora
