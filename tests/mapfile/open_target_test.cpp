#include "mapfile/open_target.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mapfile/file_service.hpp"
#include "platform/linux/posix_file_system.hpp"
#include "support/failure_of.hpp"
#include "support/fake_platform.hpp"
#include "support/temp_folder.hpp"
#include "support/working_directory.hpp"

namespace pelmora {
namespace {

using testing::failureOf;

// A working directory and the folders that may be listed, with what they
// hold; every other folder refuses to be listed.
class WorkingIn : public testing::UnusedFileSystem {
 public:
  explicit WorkingIn(std::string directory,
                     std::map<std::string, std::vector<std::string>> folders = {})
      : directory_(std::move(directory)), folders_(std::move(folders)) {}
  HostDrives drives() override { return HostDrives{'C', {HostDrive{'C', "/", directory_}}}; }
  DirectoryListing listDirectory(const std::string& path) override {
    listed.push_back(path);
    const auto found = folders_.find(path);
    if (found == folders_.end()) return DirectoryListing{SysError::AccessDenied, {}, 0, {}};
    return DirectoryListing{SysError::None, found->second, 0, {}};
  }

  std::vector<std::string> listed;

 private:
  std::string directory_;
  std::map<std::string, std::vector<std::string>> folders_;
};

TEST(HostDrives, OneDriveWhoseCurrentDirectoryIsTheWorkingDirectoryInDosNames) {
  struct Case {
    std::string host;
    std::map<std::string, std::vector<std::string>> folders;
    std::optional<std::string> resolved;
    std::vector<std::string> listed;  // only the parents of names that are no 8.3 names
  };
  const std::vector<Case> cases = {
      {"/", {}, "", {}},
      {"/home/ann/Maps", {}, "HOME\\ANN\\MAPS", {}},
      {"/home/J\xc3\xbcrgen", {}, "HOME\\J\x81RGEN", {}},
      {"/home/ann/Warcraft II/maps",
       {{"/home/ann", {"Warcraft III", "Warcraft II", "notes"}}},
       "HOME\\ANN\\WARCRA~1\\MAPS",
       {"/home/ann"}},
      {"/home/ann/Warcraft III",
       {{"/home/ann", {"Warcraft III", "Warcraft II"}}},
       "HOME\\ANN\\WARCRA~2",
       {"/home/ann"}},
      {"/tmp/bash_jobs.0/a+b",
       {{"/tmp", {"bash_jobs.0"}}, {"/tmp/bash_jobs.0", {"a+b"}}},
       "TMP\\BASH_J~1.0\\A_B~1",
       {"/tmp", "/tmp/bash_jobs.0"}},
      // Where the parent may not be listed: upper-cased, in the code page,
      // with nothing that splits the name.
      {"/tmp/bash_jobs.0/a+b", {}, "TMP\\BASH_JOBS.0\\A+B", {"/tmp", "/tmp/bash_jobs.0"}},
      {"/home/\xe7\x94\xa8", {}, "HOME\\_", {"/home"}},
      {"/home/\xe7\x94\xa8", {{"/home", {"\xe7\x94\xa8"}}}, "HOME\\_~1", {"/home"}},
      {"/home/a\\b", {}, "HOME\\A_B", {"/home"}},
      {"", {}, std::nullopt, {}},  // the system could not tell
      {"maps", {}, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    WorkingIn files(c.host, c.folders);
    const DriveTable table = hostDrives(files);
    EXPECT_EQ(table.currentDrive, 'C');
    ASSERT_EQ(table.drives.size(), 1u);
    EXPECT_EQ(table.drives.at('C').currentDirectory, c.resolved) << "working in " << c.host;
    EXPECT_EQ(files.listed, c.listed) << "working in " << c.host;
  }
}

TEST(HostDrives, AnUntoldDirectoryFailsOnlyTheNamesThatNeedIt) {
  WorkingIn files("");
  EXPECT_EQ(failureOf([&] { resolveOpenTarget("map.pud", files); }),
            FailureKind::DeviceUnavailable);
  EXPECT_EQ(resolveOpenTarget("\\maps\\w.pud", files).resolvedName, "C:\\MAPS\\W.PUD");
  EXPECT_EQ(failureOf([&] { resolveOpenTarget("a:\\w.pud", files); }),
            FailureKind::DeviceUnavailable);
}

// A host with drive letters of its own (as on Windows): each drive keeps its
// current folder, and a name goes to the drive it names, under its root.
class ManyDrives : public testing::UnusedFileSystem {
 public:
  HostDrives drives() override {
    return HostDrives{'D',
                      {HostDrive{'C', "C:/", "C:/Games/War2"}, HostDrive{'D', "D:/", "D:/"},
                       HostDrive{'F', "F:/", ""}}};
  }
};

TEST(HostDrives, EveryDriveKeepsItsOwnCurrentFolder) {
  ManyDrives files;
  const DriveTable table = hostDrives(files);
  EXPECT_EQ(table.currentDrive, 'D');
  EXPECT_EQ(table.drives.at('C').currentDirectory, "GAMES\\WAR2");
  EXPECT_EQ(table.drives.at('D').currentDirectory, "");
  EXPECT_EQ(table.drives.at('F').currentDirectory, std::nullopt);

  const OpenTarget here = resolveOpenTarget("map.pud", files);
  EXPECT_EQ(here.resolvedName, "D:\\MAP.PUD");
  EXPECT_EQ(here.hostPath, "D:/MAP.PUD");
  const OpenTarget there = resolveOpenTarget("c:maps\\w.pud", files);
  EXPECT_EQ(there.resolvedName, "C:\\GAMES\\WAR2\\MAPS\\W.PUD");
  EXPECT_EQ(there.hostPath, "C:/Games/War2/MAPS/W.PUD");
  EXPECT_EQ(resolveOpenTarget("f:\\w.pud", files).hostPath, "F:/W.PUD");
  EXPECT_EQ(failureOf([&] { resolveOpenTarget("f:w.pud", files); }),
            FailureKind::DeviceUnavailable);
  EXPECT_EQ(failureOf([&] { resolveOpenTarget("e:w.pud", files); }),
            FailureKind::DeviceUnavailable);
}

// A name that ends at a folder leads there. A typed component that ends in
// a separator keeps that end for the open to refuse; a name that stops at
// the current folder or one of its ancestors leads to that real folder as
// the system names it, and "." and ".." leave no end of their own. What
// matches nothing keeps its resolved spelling.
TEST(HostDrives, ANameThatEndsAtAFolderLeadsToIt) {
  ManyDrives files;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"c:", "C:/Games/War2"},
      {"c:.", "C:/Games/War2"},
      {"c:.\\\\", "C:/Games/War2"},
      {"c:..", "C:/Games"},
      {"c:..\\", "C:/Games"},
      {"c:..\\..", "C:/"},
      {"c:..\\war2\\x.pud", "C:/Games/WAR2/X.PUD"},
      {"c:maps\\", "C:/Games/War2/MAPS/"},
      {"c:maps/.", "C:/Games/War2/MAPS/"},
      {"c:maps\\\\", "C:/Games/War2/MAPS/"},
      {"c:maps\\..", "C:/Games/War2"},
      {"c:maps\\\\x", "C:/Games/War2/MAPS/X"},
      {"c:\\", "C:/"},
      {"c:\\games\\", "C:/GAMES/"},
      {"c:\\games\\..", "C:/"},
      {"d:", "D:/"},
      {"map\\", "D:/MAP/"},
  };
  for (const auto& [typed, hostPath] : cases) {
    EXPECT_EQ(resolveOpenTarget(typed, files).hostPath, hostPath) << typed;
    EXPECT_EQ(resolveOpenTargetIn(typed, hostDrives(files), files).hostPath, hostPath) << typed;
  }
}

// The working directory's DOS names count towards the longest name.
TEST(HostDrives, TheDirectoryCountsInTheLongestName) {
  const std::string longName(60, 'x');
  WorkingIn files("/" + longName + "/" + longName,
                  {{"/", {longName}}, {"/" + longName, {longName}}});
  EXPECT_EQ(resolveOpenTarget("map.pud", files).resolvedName, "C:\\XXXXXX~1\\XXXXXX~1\\MAP.PUD");
  WorkingIn unlisted("/" + longName + "/" + longName);
  EXPECT_EQ(failureOf([&] { resolveOpenTarget("map.pud", unlisted); }), FailureKind::BadFileName);
}

// What opening a typed name comes to: the failure, or the host path.
std::string outcomeOf(const std::function<OpenTarget()>& resolve) {
  try {
    return resolve().hostPath;
  } catch (const RunTimeFailure& failure) {
    return "failure " + std::to_string(static_cast<int>(failure.kind()));
  }
}

// A parent of the working folder may hold thousands of entries; a name far
// from the longest one is resolved without a look at any of them.
TEST(CurrentFolder, FarFromTheLongestNameNoParentIsListed) {
  const std::string maps = "/home/ann/My Downloads/Warcraft II Maps";
  WorkingIn files(maps, {{"/home/ann", {"My Downloads", "My Documents"}},
                         {"/home/ann/My Downloads", {"Warcraft II Maps", "Warcraft II"}},
                         {maps, {"Castle 1 on 1.pud"}}});
  for (const char* typed : {"castle~1.pud", "map.pud", "x\\..\\castle~1.pud", "c:castle 1.pud"}) {
    const std::string listedOutcome =
        outcomeOf([&] { return resolveOpenTargetIn(typed, hostDrives(files), files); });
    files.listed.clear();
    EXPECT_EQ(outcomeOf([&] { return resolveOpenTarget(typed, files); }), listedOutcome) << typed;
    for (const std::string& listed : files.listed) {
      EXPECT_TRUE(listed.starts_with(maps)) << typed << " listed " << listed;
    }
  }
}

// Near the longest name, what a name comes to depends on the exact DOS
// names of the folders above, and those are looked up: every name opens or
// is refused as it is with every parent listed. The folders: long names
// whose aliases are 8 characters whatever their number; a short basis whose
// twelfth alias is a character longer than its first; parents that cannot
// be listed, whose names then stand as they are, shorter or longer than an
// alias.
TEST(CurrentFolder, NearTheLongestNameEveryNameComesToWhatTheListedFoldersGive) {
  const std::string x60(60, 'x');
  std::vector<std::string> twins;
  for (int spaces = 1; spaces <= 11; ++spaces)
    twins.push_back("a" + std::string(spaces, ' ') + "bcd");
  twins.push_back("ab cd");
  struct Case {
    std::string folder;
    std::map<std::string, std::vector<std::string>> listings;
  };
  const std::vector<Case> cases = {
      {"/" + x60 + "/" + x60, {{"/", {x60}}, {"/" + x60, {x60}}}},
      {"/home/ab cd/Warcraft II Maps/" + x60,
       {{"/home", twins},
        {"/home/ab cd", {"Warcraft II Maps"}},
        {"/home/ab cd/Warcraft II Maps", {x60}}}},
      {"/srv/a+b/Warcraft II Maps/" + x60, {}},
      {"/srv/" + std::string(100, 'y') + "/ab cd", {{"/srv/" + std::string(100, 'y'), twins}}},
  };
  const std::vector<std::string> tails = {"m.pud", "mm.pud", "..\\m.pud", "..\\..\\mmm\\m.pud",
                                          "\\m.pud"};
  int opened = 0;
  int refused = 0;
  for (const Case& c : cases) {
    WorkingIn files(c.folder, c.listings);
    for (std::size_t depth = 0; depth < 64; ++depth) {
      for (const std::string& tail : tails) {
        std::string typed;
        for (std::size_t i = 0; i < depth; ++i) typed += "d\\";
        typed += tail;
        const std::string cheap = outcomeOf([&] { return resolveOpenTarget(typed, files); });
        EXPECT_EQ(cheap,
                  outcomeOf([&] { return resolveOpenTargetIn(typed, hostDrives(files), files); }))
            << typed << " in " << c.folder;
        ++(cheap.starts_with("failure") ? refused : opened);
      }
    }
  }
  // The table reaches past the longest name from below.
  EXPECT_GT(opened, 100);
  EXPECT_GT(refused, 100);
}

// The file service opening typed names in a folder that is the working
// directory.
class TypedNames : public ::testing::Test {
 protected:
  std::set<std::string> folderHolds() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  testing::TempFolder folder;
  testing::WorkingDirectory inFolder{folder.path()};
  PosixFileSystem system;
  FileService files{system};
};

TEST_F(TypedNames, ADifferentlyCasedNameChangesTheFileThatIsThere) {
  const std::string path = folder.write("Map.pud", std::string(200, '\x01'));
  files.OpenForCheck("MAP.pud", MapFile);
  files.Close(MapFile);
  files.OpenForUpdate("map.PUD", MapFile);
  files.WriteAt(MapFile, 107, "\x03");
  files.Close(MapFile);
  EXPECT_EQ(testing::readFile(path)[106], '\x03');
  EXPECT_EQ(folderHolds(), std::set<std::string>{"Map.pud"});
}

TEST_F(TypedNames, AMissingFileOrPathIsToldApart) {
  folder.write("map.pud", "x");
  EXPECT_EQ(failureOf([&] { files.OpenForCheck("none.pud", MapFile); }), FailureKind::FileNotFound);
  EXPECT_EQ(failureOf([&] { files.OpenForCheck("nodir\\map.pud", MapFile); }),
            FailureKind::PathNotFound);
  EXPECT_EQ(failureOf([&] { files.OpenForCheck("map.pud\\x.pud", MapFile); }),
            FailureKind::PathNotFound);
  EXPECT_EQ(failureOf([&] { files.OpenForUpdate("nodir\\new.pud", MapFile); }),
            FailureKind::PathNotFound);
  EXPECT_EQ(folderHolds(), std::set<std::string>{"map.pud"});
}

TEST_F(TypedNames, AMissingFileIsCreatedUnderNoName) {
  EXPECT_EQ(failureOf([&] { files.OpenForUpdate("new.pud", MapFile); }), FailureKind::FileNotFound);
  EXPECT_TRUE(folderHolds().empty());
}

TEST_F(TypedNames, RefusedNamesFailAndCreateNothing) {
  const std::vector<std::pair<std::string, FailureKind>> refused = {
      {"x*.pud", FailureKind::BadFileName},      {"a+b.pud", FailureKind::BadFileName},
      {"a;b.pud", FailureKind::BadFileName},     {"long_name_here.pud", FailureKind::BadFileName},
      {"\\..\\w.pud", FailureKind::BadFileName}, {"b:w.pud", FailureKind::DeviceUnavailable},
  };
  for (const auto& [typed, kind] : refused) {
    EXPECT_EQ(failureOf([&] { files.OpenForUpdate(typed, MapFile); }), kind) << typed;
    EXPECT_FALSE(files.isOpen(MapFile));
  }
  EXPECT_TRUE(folderHolds().empty());
}

TEST_F(TypedNames, DeviceNamesOpenOnlyForTheCheckAndOnlyWhereTheyCanBeRead) {
  struct Case {
    std::string typed;
    std::optional<FailureKind> check;
  };
  const std::vector<Case> cases = {
      {"KYBD:", std::nullopt},
      {"com1:", std::nullopt},
      {"COM2:9600,n,8,1", std::nullopt},
      {"SCRN:", FailureKind::BadFileMode},
      {"cons:", FailureKind::BadFileMode},
      {"lpt1:", FailureKind::BadFileMode},
      {"LPT2:", FailureKind::BadFileMode},
      {"Lpt3:", FailureKind::BadFileMode},
      {"PIPE:", FailureKind::DeviceUnavailable},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf([&] { files.OpenForCheck(c.typed, MapFile); }), c.check) << c.typed;
    EXPECT_EQ(files.isOpen(MapFile), !c.check) << c.typed;
    files.Close(MapFile);
    EXPECT_EQ(failureOf([&] { files.OpenForUpdate(c.typed, MapFile); }), FailureKind::BadFileMode)
        << c.typed;
    EXPECT_FALSE(files.isOpen(MapFile));
  }
  EXPECT_TRUE(folderHolds().empty());
}

// Without the colon the four letters are an ordinary file name.
TEST_F(TypedNames, ADeviceNameWithoutItsColonNamesAFile) {
  EXPECT_EQ(failureOf([&] { files.OpenForCheck("KYBD", MapFile); }), FailureKind::FileNotFound);
  folder.write("kybd", std::string(120, '\x02'));
  files.OpenForCheck("KYBD", MapFile);
  files.Close(MapFile);
  files.OpenForUpdate("KYBD", MapFile);
  std::uint8_t byte = 0;
  files.ReadAt(MapFile, 107, &byte, 1);
  EXPECT_EQ(byte, 2);
}

}  // namespace
}  // namespace pelmora
