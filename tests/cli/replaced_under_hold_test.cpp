// A change that replaces a map whole (writing the new map beside it and
// renaming it over it) leaves the old file with no name. A change that had
// opened the path before and takes its hold after must find that out and
// open the path again: a write to the old file would be lost, and the map
// at the path left as the other change made it.

#include <gtest/gtest.h>

#include "cli/terrain_batch.hpp"
#include "failure/run_time_failure.hpp"
#include "mapfile/file_service.hpp"
#include "support/replaced_before_hold.hpp"
#include "support/string_output.hpp"
#include "support/temp_folder.hpp"

namespace pelmora {
namespace {

using testing::readFile;

// The map that the other change leaves: the same map, with Winter's word
// and a byte of its description that tells it from the one first opened.
std::string otherChangesMap(const std::string& path) {
  std::string bytes = readFile(path);
  bytes[106] = 1;
  bytes[60] ^= 0x20;
  return bytes;
}

TEST(ReplacedUnderHold, ACommandChangesTheMapThatThePathNamesOnceHeld) {
  testing::TempFolder folder;
  const std::string map = folder.copyMap("farscape.pud");
  std::string expected = otherChangesMap(map);
  testing::ReplacedBeforeHold files(map, expected);
  testing::StringOutput out;
  testing::StringOutput err;
  EXPECT_TRUE(changeTerrain({map}, TerrainType::Wasteland, files, out, err));
  expected[106] = 2;
  EXPECT_TRUE(readFile(map) == expected);
  EXPECT_EQ(out.str(), map + ": Winter -> Wasteland\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(files.holds, 2);
}

TEST(ReplacedUnderHold, TheDialoguesFileServiceWritesTheMapThatThePathNamesOnceHeld) {
  testing::TempFolder folder;
  const std::string map = folder.copyMap("farscape.pud");
  std::string expected = otherChangesMap(map);
  testing::ReplacedBeforeHold files(map, expected);
  FileService service(files);
  service.OpenForUpdate(map, MapFile);
  std::uint8_t word[2] = {0, 0};
  service.ReadAt(MapFile, 107, word, 2);
  EXPECT_EQ(word[0], 1);  // the other change's Winter, not the Forest first opened
  service.WriteAt(MapFile, 107, std::string("\x03", 1));
  service.CloseAll();
  expected[106] = 3;
  EXPECT_TRUE(readFile(map) == expected);
  EXPECT_EQ(files.holds, 2);
}

}  // namespace
}  // namespace pelmora
