// A change is whole and made on what the map holds when it is made: under
// one lock for the dialogue and the command line alike, against another run
// at the same moment, and on a map replaced while the dialogue waits.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/detached_run.hpp"
#include "e2e/program_fixture.hpp"

namespace pelmora::e2e {
namespace {

namespace fs = std::filesystem;

const std::string TerrainPrompt = "What type of terrain do you want? ";

std::string realMap(const std::string& name) {
  return readFile(std::string(PELMORA_MAPS_DIR) + "/" + name);
}

// As the expansion's editor writes swamp maps: ERA Wasteland, ERAX Swampland.
std::string swampMap() {
  std::string bytes = realMap("crisscross.pud");
  bytes[106] = 2;
  bytes[116] = 3;
  return bytes;
}

// The ERA and ERAX words of a map with both.
std::string wordsOf(const std::string& bytes) {
  return std::to_string(bytes[106]) + "," + std::to_string(bytes[116]);
}

// Writes over a file's bytes where it is, as cp or an editor that ignores
// the program's lock would: the same file, new contents.
void replaceInPlace(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class WholeChange : public ProgramTest {
 protected:
  DetachedRun command(std::vector<std::string> arguments) const {
    DetachedOptions o;
    o.arguments = std::move(arguments);
    o.workingDirectory = folder.path();
    return runDetached(PELMORA_PROGRAM, o);
  }

  // The dialogue started on MAP.PUD, which it now holds.
  void dialogueAtTheTerrainPrompt() {
    start();
    openMap("map.pud");
    ASSERT_TRUE(waitForPrompt(TerrainPrompt));
  }
};

TEST_F(WholeChange, ACommandLeavesAMapThatTheDialogueHolds) {
  const std::string swamp = swampMap();
  const std::string map = folder.write("MAP.PUD", swamp);
  ASSERT_NO_FATAL_FAILURE(dialogueAtTheTerrainPrompt());

  const DetachedRun refused = command({"--terrain=winter", "MAP.PUD"});
  EXPECT_EQ(refused.status, exitedWith(1));
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "pelmora: MAP.PUD: held by another program\n");
  EXPECT_TRUE(readFile(map) == swamp);

  session->send("1\r");
  ASSERT_TRUE(session->waitForText("Terrain successfully changed to Forest!"));
  expectCleanEnd(exitedWith(0));
  EXPECT_EQ(wordsOf(readFile(map)), "0,0");
}

// Two batches over the same swamp maps at once: each map ends as one of
// them made it, never with a word of each; a map the other holds is named.
TEST_F(WholeChange, TwoBatchesAtOnceNeverMixTheirWords) {
  std::string winter = realMap("crisscross.pud");
  winter[106] = 1;
  winter[116] = 1;
  std::vector<std::string> maps;
  for (int i = 0; i < 300; ++i)
    maps.push_back(folder.write("m" + std::to_string(i) + ".pud", winter));
  std::vector<std::string> forest = {"--terrain=forest"};
  std::vector<std::string> swampland = {"--terrain=swampland"};
  forest.insert(forest.end(), maps.begin(), maps.end());
  swampland.insert(swampland.end(), maps.begin(), maps.end());

  DetachedRun one;
  std::thread first([&] { one = command(forest); });
  const DetachedRun other = command(swampland);
  first.join();

  for (const DetachedRun& run : {one, other}) {
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_TRUE(line.ends_with(": held by another program") || line.find(" failed") != line.npos)
          << line;
    }
  }
  for (const std::string& map : maps) {
    const std::string words = wordsOf(readFile(map));
    EXPECT_TRUE(words == "0,0" || words == "2,3") << map << ": " << words;
  }
}

// The dialogue decides what to write from the map as it is right before the
// write. A swamp map replaced by a forest map while the terrain prompt
// waits: the forest map has no ERAX word, and what stands at 116 there (the
// map's width) is left alone. Replaced by something that is no map at all:
// nothing is written.
TEST_F(WholeChange, AMapReplacedWhileThePromptWaitsIsJudgedAnew) {
  const std::string swamp = swampMap();
  const std::string map = folder.write("MAP.PUD", swamp);
  ASSERT_NO_FATAL_FAILURE(dialogueAtTheTerrainPrompt());
  const std::string forest = realMap("farscape.pud");
  replaceInPlace(map, forest);
  session->send("2\r");
  ASSERT_TRUE(session->waitForText("Terrain successfully changed to Winter!"));
  expectCleanEnd(exitedWith(0));
  std::string expected = forest;
  expected[106] = 1;
  EXPECT_TRUE(readFile(map) == expected);
}

TEST_F(WholeChange, AMapReplacedByNoMapIsNotWritten) {
  const std::string map = folder.write("MAP.PUD", realMap("farscape.pud"));
  ASSERT_NO_FATAL_FAILURE(dialogueAtTheTerrainPrompt());
  replaceInPlace(map, "hello notes\n");
  session->send("2\r");
  ASSERT_TRUE(session->waitForText("An error has occured.  Please consult PELMORA.TXT for more"));
  expectCleanEnd(exitedWith(1));
  EXPECT_EQ(readFile(map), "hello notes\n");
}

}  // namespace
}  // namespace pelmora::e2e
