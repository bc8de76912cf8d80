// Maps with the long names of real map packs, each opened by its DOS name.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "e2e/program_fixture.hpp"

namespace pelmora::e2e {
namespace {

class LongNames : public ProgramTest {
 protected:
  // Keyed by full path, subfolders included, so comparing two results shows a file added, removed
  // or changed.
  std::map<std::string, std::string> contents() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
      if (entry.is_regular_file()) files[entry.path().string()] = readFile(entry.path().string());
    }
    return files;
  }
};

TEST_F(LongNames, EachMapOpensByItsDosNameAndOnlyItChanges) {
  // Both Circle maps shorten to the same six letters, so only ~1 and ~2 tell them apart.
  const std::map<std::string, std::string> dosNames = {
      {"(8)farscape2006.pud", "(8)far~1.pud"},
      {"Castle 1 on 1.pud", "castle~1.pud"},
      {"Circle BNE.pud", "CIRCLE~1.PUD"},
      {"Circle for Two BNE.pud", "circle~2.pud"},
      {"Watjeland.pud", "watjel~1.pud"},
      {".hidden.pud", "hidden~1.pud"},
      {"Warcraft II/Neighborhood Warz.pud", "warcra~1\\neighb~1.pud"},
  };
  std::filesystem::create_directory(folder.path() / "Warcraft II");
  for (const auto& [host, dos] : dosNames) copyMap("farscape.pud", host);
  for (const auto& [host, dos] : dosNames) {
    // Taken anew each round, since maps changed in earlier rounds stay Winter.
    std::map<std::string, std::string> expected = contents();
    // The key must match the path contents() stores; otherwise operator[] would add an empty
    // string and index 106 would lie past its end.
    expected[folder.file(host)][106] = 1;
    start();
    openMap(dos);
    ASSERT_TRUE(waitForPrompt("What type of terrain do you want? ")) << dos;
    // Forest also shows that the name did not lead to a map an earlier round had turned to Winter.
    EXPECT_EQ(screen().line(1), "The current terrain type is Forest.") << dos;
    session->send("2\r");
    expectCleanEnd(exitedWith(0));
    EXPECT_EQ(screen().line(12), "Terrain successfully changed to Winter!") << dos;
    // Compared inside EXPECT_TRUE, so a failure prints the names and not the maps' bytes.
    EXPECT_TRUE(contents() == expected) << "typing " << dos << " must change " << host << " alone";
  }
}

}  // namespace
}  // namespace pelmora::e2e
