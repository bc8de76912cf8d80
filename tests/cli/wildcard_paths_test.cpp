#include "cli/wildcard_paths.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "support/fake_platform.hpp"
#include "support/string_output.hpp"

namespace pelmora {
namespace {

using testing::StringOutput;

TEST(WildcardPattern, MatchesAsTheSystemMatchesNames) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.pud", "map.pud", true},
      {"*.pud", "MAP.PUD", true},
      {"*.PUD", "Castle 1 on 1.pud", true},
      {"*.pud", "map.pudx", false},
      {"*.pud", "pud", false},
      {"m?p.pud", "map.pud", true},
      {"m?p.pud", "mp.pud", false},
      {"?.pud", "\xC3\xA9.pud", true},  // one character of two bytes
      {"??.pud", "\xC3\xA9.pud", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"*b", "bbb", true},
      {"*", "anything.txt", true},
      {"CASTLE*", "castle 2 on 2.pud", true},
      {"x.pud", "x.pud", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

// Folders of names, listed as the system lists them (in no order of its
// own); each listed folder is a directory, every other name a file.
class ListedFolders : public testing::UnusedFileSystem {
 public:
  explicit ListedFolders(std::map<std::string, std::vector<std::string>> folders)
      : folders_(std::move(folders)) {}

  DirectoryListing listDirectory(const std::string& path) override {
    const auto found = folders_.find(path);
    if (found == folders_.end()) return DirectoryListing{SysError::PathNotFound, {}, 3, {}};
    return DirectoryListing{SysError::None, found->second, 0, {}};
  }
  EntryStatus status(const std::string& path) override {
    if (!folders_.contains(path)) return EntryStatus{SysError::None, EntryKind::Regular};
    return EntryStatus{SysError::None, EntryKind::Directory};
  }

 private:
  std::map<std::string, std::vector<std::string>> folders_;
};

class Wildcards : public ::testing::Test {
 protected:
  std::vector<std::string> expand(const std::vector<std::string>& paths, RecordStyle style = {}) {
    return expandWildcards(paths, files, err, style, allMatched);
  }

  ListedFolders files{{
      {".", {"b.pud", "Long name of a map.pud", "A.PUD", "notes.txt", "maps", "old"}},
      {"maps", {"x.pud", "Winter Is Coming.PUD"}},
      {"old", {"y.pud", "z.wav"}},
      {"C:/", {"root.pud", "Games"}},
      {"C:/Games", {"g.pud"}},
      {"C:", {"here.pud"}},
      {"//?/C:/", {"root.pud", "Games"}},
      {"//server/share/", {"shared.pud"}},
  }};
  StringOutput err;
  bool allMatched = true;
};

TEST_F(Wildcards, APatternBecomesItsMatchesSortedByNameInAnyCase) {
  EXPECT_EQ(expand({"*.pud"}),
            (std::vector<std::string>{"A.PUD", "b.pud", "Long name of a map.pud"}));
  EXPECT_EQ(expand({"maps/*.pud", "C:/*.PUD", "C:/G?mes/*"}),
            (std::vector<std::string>{"maps/Winter Is Coming.PUD", "maps/x.pud", "C:/root.pud",
                                      "C:/Games/g.pud"}));
  EXPECT_TRUE(allMatched);
  EXPECT_EQ(err.str(), "");
}

// A root is never a pattern: not the "?" of the prefix that hands a path
// to the system as it is, nor a drive. "C:" is the drive's current folder,
// and its names follow it without a separator, as the system reads them.
TEST_F(Wildcards, ARootIsNoPattern) {
  EXPECT_EQ(expand({"//?/C:/Games/g.pud", "//./C:/x.pud", "//?/C:/*.PUD", "//server/share/*",
                    "C:*.pud", "C:/*.pud"}),
            (std::vector<std::string>{"//?/C:/Games/g.pud", "//./C:/x.pud", "//?/C:/root.pud",
                                      "//server/share/shared.pud", "C:here.pud", "C:/root.pud"}));
  EXPECT_TRUE(allMatched);
  EXPECT_EQ(err.str(), "");
}

// With -R the last part's pattern is the walk's to match in every folder;
// the folder parts before it are expanded here.
TEST_F(Wildcards, WithRecursionTheLastPartStaysAPatternForTheWalk) {
  EXPECT_EQ(expandWildcards({"*.pud", "m*/x*.pud", "C:/G?mes/*", "none/*.pud", "n*/*.pud"}, files,
                            err, RecordStyle{}, allMatched, true),
            (std::vector<std::string>{"*.pud", "maps/x*.pud", "C:/Games/*", "none/*.pud"}));
  EXPECT_FALSE(allMatched);
  EXPECT_EQ(err.str(), "pelmora: n*/*.pud: no file matches\n");
  EXPECT_TRUE(endsInPattern("maps/x*.pud", PathForm::Windows));
  EXPECT_TRUE(endsInPattern("C:?.pud", PathForm::Windows));
  EXPECT_FALSE(endsInPattern("//?/C:/x.pud", PathForm::Windows));
  EXPECT_FALSE(endsInPattern("m*/x.pud", PathForm::Windows));
  EXPECT_FALSE(endsInPattern("maps/x*.pud", PathForm::Posix));
}

// A folder component's pattern matches folders only: a file of the same
// form is no folder to look into.
TEST_F(Wildcards, FolderComponentsMatchFoldersOnly) {
  EXPECT_EQ(expand({"*/*.pud"}),
            (std::vector<std::string>{"maps/Winter Is Coming.PUD", "maps/x.pud", "old/y.pud"}));
}

TEST_F(Wildcards, APathWithoutPatternsStaysAsGivenInItsPlace) {
  EXPECT_EQ(expand({"none.pud", "maps/*.pud", "maps/x.pud"}),
            (std::vector<std::string>{"none.pud", "maps/Winter Is Coming.PUD", "maps/x.pud",
                                      "maps/x.pud"}));
  EXPECT_TRUE(allMatched);
}

// Each pattern that matches nothing is named once, in the system's
// spelling, and the rest of the batch is still done.
TEST_F(Wildcards, APatternThatMatchesNothingIsNamedAndTheBatchGoesOn) {
  EXPECT_EQ(expand({"*.wav", "maps/*.pud", "nodir/*.pud", "old/*.PUD"}, RecordStyle{false, '\\'}),
            (std::vector<std::string>{"maps/Winter Is Coming.PUD", "maps/x.pud", "old/y.pud"}));
  EXPECT_FALSE(allMatched);
  EXPECT_EQ(err.str(),
            "pelmora: *.wav: no file matches\n"
            "pelmora: nodir\\*.pud: no file matches\n");
}

// Patterns that all match nothing leave no path: --list must not list the
// working folder for them, nor --terrain complain of a usage error.
TEST_F(Wildcards, OnlyUnmatchedPatternsFailWithoutActingOnAnything) {
  const HostConventions windows{'\\', true, false, {}};
  struct Case {
    std::vector<std::string> arguments;
    std::string complaints;
  };
  const Case cases[] = {
      {{"-l", "*.wav"}, "pelmora: *.wav: no file matches\n"},
      {{"-t", "winter", "*.wav", "maps/*.mid"},
       "pelmora: *.wav: no file matches\npelmora: maps\\*.mid: no file matches\n"},
  };
  for (const Case& c : cases) {
    StringOutput out;
    StringOutput complaints;
    EXPECT_EQ(runCommandLine(c.arguments, files, out, complaints, windows), SomeFailed);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(complaints.str(), c.complaints);
  }
}

}  // namespace
}  // namespace pelmora
