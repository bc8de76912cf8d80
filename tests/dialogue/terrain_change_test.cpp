#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "dialogue_fixture.hpp"

namespace pelmora {
namespace {

using testing::MenuScreen;
using testing::readFile;
using testing::Second;
using testing::TerrainList;
using testing::TrapMessage;

std::string mapWithWord(std::uint8_t low, std::uint8_t high, std::size_t size = 300) {
  std::string bytes(size, '\x55');
  bytes[106] = static_cast<char>(low);
  bytes[107] = static_cast<char>(high);
  return bytes;
}

class TerrainChange : public testing::DialogueTest {
 protected:
  // Chooses a terrain for the map at `path` and returns the screen at the
  // end, which comes with `status`: 0 for a change, 1 after the error trap.
  std::string change(const std::string& path, std::string_view terrainReply, int status = 0) {
    answer("1");
    answer(path);
    answer(terrainReply);
    EXPECT_EQ(run(), status);
    return screen();
  }
};

struct TerrainCase {
  std::uint8_t low;
  std::uint8_t high;
  std::string report;
  std::string reply;
  std::uint8_t written;
  std::string name;
};

class EachTerrain : public TerrainChange, public ::testing::WithParamInterface<TerrainCase> {};

TEST_P(EachTerrain, ReportsTheWordAndWritesOnlyTheLowByte) {
  const TerrainCase& t = GetParam();
  const std::string before = mapWithWord(t.low, t.high);
  const std::string path = folder.write("map.pud", before);
  EXPECT_EQ(change(path, t.reply), "The current terrain type is " + t.report + "\n" + TerrainList +
                                       t.reply + "\n\nTerrain successfully changed to " + t.name);
  std::string expected = before;
  expected[106] = static_cast<char>(t.written);
  EXPECT_EQ(readFile(path), expected);
  EXPECT_FALSE(files.isOpen(MapFile));
}

INSTANTIATE_TEST_SUITE_P(Words, EachTerrain,
                         ::testing::Values(TerrainCase{0, 0, "Forest.", "4", 3, "Swampland!"},
                                           TerrainCase{1, 0, "Winter.", "3", 2, "Wasteland!"},
                                           TerrainCase{2, 0, "Wasteland.", "2", 1, "Winter!"},
                                           TerrainCase{3, 0, "Swampland.", "1", 0, "Forest!"},
                                           TerrainCase{2, 0, "Wasteland.", "3", 2, "Wasteland!"},
                                           TerrainCase{1, 1, "unknown.", "1", 0, "Forest!"},
                                           TerrainCase{0xFF, 0xFF, "unknown.", "2", 1, "Winter!"},
                                           TerrainCase{4, 0, "unknown.", "3", 2, "Wasteland!"},
                                           TerrainCase{0, 3, "unknown.", "1", 0, "Forest!"}));

TEST_F(TerrainChange, FileNamePromptFollowsTheMenuAfterAnEmptyLine) {
  const std::string path = folder.write("map.pud", mapWithWord(0, 0));
  std::string atOpen;
  system.onOpen = [&] {
    if (atOpen.empty()) atOpen = screen();
  };
  change(path, "1");
  EXPECT_EQ(atOpen, MenuScreen + "1\n\nEnter the name of the PUD file to change: " + path);
}

TEST_F(TerrainChange, ShortFileReadsAsForestAndGrowsTo107Bytes) {
  const std::string path = folder.write("short.pud", std::string(50, 'z'));
  EXPECT_EQ(change(path, "2").substr(0, 35), "The current terrain type is Forest.");
  const std::string bytes = readFile(path);
  ASSERT_EQ(bytes.size(), 107u);
  EXPECT_EQ(bytes[106], '\x01');
  EXPECT_EQ(bytes.substr(0, 50), std::string(50, 'z'));
}

TEST_F(TerrainChange, InvalidReplyPausesAndReadsTheWordAgain) {
  const std::string path = folder.write("map.pud", mapWithWord(1, 0));
  answer("1");
  answer(path);
  std::string duringPause;
  answer("5");
  fake.keyboard.onWaitForPress = [&] { duringPause = screen(); };
  wait(3 * Second);
  answer("3");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(duringPause,
            "The current terrain type is Winter.\n" + TerrainList + "5\n\nInvalid option!");
  EXPECT_EQ(system.reads, 2);
  EXPECT_EQ(readFile(path)[106], '\x02');
}

class InvalidTerrainReply : public TerrainChange,
                            public ::testing::WithParamInterface<std::string> {};

TEST_P(InvalidTerrainReply, ChangesNothing) {
  const std::string before = mapWithWord(0, 0);
  const std::string path = folder.write("map.pud", before);
  answer("1");
  answer(path);
  answer(GetParam());
  std::string changedDuringPause;
  fake.keyboard.onWaitForPress = [&] { changedDuringPause = readFile(path); };
  wait(3 * Second);
  answer("1");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(changedDuringPause, before);
}

INSTANTIATE_TEST_SUITE_P(Replies, InvalidTerrainReply,
                         ::testing::Values("", "0", "5", "03", "Forest", "1.0"));

TEST_F(TerrainChange, MissingFileShowsOnlyTheTrapMessageAndCreatesNothing) {
  const std::string path = folder.file("missing.pud");
  answer("1");
  answer(path);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(screen(), TrapMessage);
  EXPECT_EQ(fake.display.cursorLine(), 3);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(fake.keyboard.keysLeft(), 0u);
}

TEST_F(TerrainChange, EmptyFileNameEndsTheSameWay) {
  answer("1");
  answer("   ");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(screen(), TrapMessage);
}

TEST_F(TerrainChange, UnwritableFileFailsAtTheWriteAndStaysUnchanged) {
  const std::string before = mapWithWord(2, 0);
  const std::string path = folder.write("locked.pud", before);
  system.refused = {Access::ReadWrite, Access::WriteOnly};
  answer("1");
  answer(path);
  answer("4");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(screen(), TrapMessage);
  EXPECT_EQ(readFile(path), before);
  EXPECT_EQ(system.reads, 1);
  EXPECT_FALSE(files.isOpen(MapFile));
}

// The dialogue closes the map itself once it is written, so a close that
// fails there is the dialogue's failure: it reaches the trap. The end would
// close the map too, but a failure at the end is no longer the trap's.
TEST_F(TerrainChange, CloseThatFailsAfterTheWriteReachesTheTrap) {
  const std::string path = folder.write("map.pud", mapWithWord(0, 0));
  system.refusedClose = 2;  // the first close follows the existence check
  answer("1");
  answer(path);
  answer("2");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(screen(), TrapMessage);
  EXPECT_EQ(system.closes, 2);
  EXPECT_EQ(readFile(path)[106], '\x01');
  EXPECT_FALSE(files.isOpen(MapFile));
}

// Maps made for the swamp terrain of the expansion carry a second word.
class ExpansionWord : public TerrainChange {};

std::string diffOffsets(const std::string& a, const std::string& b) {
  std::string offsets;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) offsets += std::to_string(i) + " ";
  }
  return offsets;
}

// The real map's own name is too long for a typed name: a copy in 8.3 form.
std::string copyOfCrisscross(const testing::TempFolder& folder) {
  return folder.write("criss.pud", readFile(std::string(PELMORA_MAPS_DIR) + "/crisscross.pud"));
}

TEST_F(ExpansionWord, RealMapWithBothWordsChangedToSwampAndBack) {
  const std::string path = copyOfCrisscross(folder);
  const std::string before = readFile(path);
  EXPECT_EQ(change(path, "4").substr(0, 35), "The current terrain type is Forest.");
  const std::string swamp = readFile(path);
  EXPECT_EQ(swamp[106], '\x02');
  EXPECT_EQ(swamp[116], '\x03');
  EXPECT_EQ(diffOffsets(before, swamp), "106 116 ");
  EXPECT_EQ(system.writes, 2);
}

TEST_F(ExpansionWord, SwampMapIsReportedByItsSecondWordAndChangedToWinter) {
  const std::string path = copyOfCrisscross(folder);
  std::string bytes = readFile(path);
  bytes[106] = 2;
  bytes[116] = 3;
  folder.write("criss.pud", bytes);
  EXPECT_EQ(change(path, "2").substr(0, 38), "The current terrain type is Swampland.");
  const std::string after = readFile(path);
  EXPECT_EQ(after[106], '\x01');
  EXPECT_EQ(after[116], '\x01');
  EXPECT_EQ(diffOffsets(bytes, after), "106 116 ");
}

// The ERAX word is written first; when the write of the ERA word then fails,
// the ERAX word is put back, so that the failed change leaves the map as it
// was. A disk-full failure closes the map, which is opened again for it.
// Only when the put-back fails too does the map keep the new ERAX word.
struct SecondWriteCase {
  const char* name;
  std::map<int, SysError> failing;
  bool putBack;
};

class SecondWriteFails : public TerrainChange,
                         public ::testing::WithParamInterface<SecondWriteCase> {};

TEST_P(SecondWriteFails, PutsTheFirstWordBack) {
  const std::string path = copyOfCrisscross(folder);
  std::string before = readFile(path);
  before[106] = 2;
  before[116] = 3;
  folder.write("criss.pud", before);
  system.failingWrites = GetParam().failing;
  EXPECT_EQ(change(path, "2", 1), TrapMessage);
  std::string expected = before;
  if (!GetParam().putBack) expected[116] = 1;
  EXPECT_EQ(diffOffsets(expected, readFile(path)), "");
  EXPECT_EQ(system.writes, 3);
  EXPECT_FALSE(files.isOpen(MapFile));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SecondWriteFails,
    ::testing::Values(SecondWriteCase{"DeviceError", {{2, SysError::DeviceError}}, true},
                      SecondWriteCase{"DiskFull", {{2, SysError::NoSpace}}, true},
                      SecondWriteCase{"PutBackFailsToo",
                                      {{2, SysError::DeviceError}, {3, SysError::DeviceError}},
                                      false}),
    [](const ::testing::TestParamInfo<SecondWriteCase>& info) {
      return std::string(info.param.name);
    });

class MapWithoutTheHeader : public TerrainChange,
                            public ::testing::WithParamInterface<std::string> {};

TEST_P(MapWithoutTheHeader, KeepsTheSingleWord) {
  const std::string path = folder.copyMap(GetParam());
  const std::string before = readFile(path);
  EXPECT_EQ(change(path, "4").substr(0, 35), "The current terrain type is Forest.");
  EXPECT_EQ(diffOffsets(before, readFile(path)), "106 ");
  EXPECT_EQ(readFile(path)[106], '\x03');
  EXPECT_EQ(system.writes, 1);
}

INSTANTIATE_TEST_SUITE_P(RealMaps, MapWithoutTheHeader,
                         ::testing::Values("ambush.pud", "farscape.pud"));

// A map laid out as the expansion's swamp maps are: ERA 2 at 106, then an
// ERAX header at 108 with its length, and the ERAX word 3 at 116.
std::string expansionFixture(std::uint32_t length, std::size_t size) {
  std::string bytes(130, '\0');
  bytes.replace(0, 4, "TYPE");
  bytes[106] = 2;
  bytes.replace(108, 4, "ERAX");
  for (std::size_t i = 0; i < 4; ++i) bytes[112 + i] = static_cast<char>(length >> (8 * i));
  bytes[116] = 3;
  return bytes.substr(0, size);
}

struct FixtureCase {
  const char* name;
  std::string bytes;
  std::string report;
  std::string changed;  // offsets that choosing Forest changes
};

class ExpansionFixture : public TerrainChange, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(ExpansionFixture, IsReportedAndChangedByTheWordThatCounts) {
  const FixtureCase& f = GetParam();
  const std::string path = folder.write("fixture.pud", f.bytes);
  const std::string shown = change(path, "1");
  EXPECT_EQ(shown.substr(0, shown.find('\n')), "The current terrain type is " + f.report);
  EXPECT_EQ(diffOffsets(f.bytes, readFile(path)), f.changed);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ExpansionFixture,
    ::testing::Values(
        FixtureCase{"SwampMap", expansionFixture(2, 130), "Swampland.", "106 116 "},
        FixtureCase{"OtherLength", expansionFixture(4, 130), "Wasteland.", "106 "},
        // Cut off inside the length: the missing bytes would read as zeros
        // and complete a length of 2, yet the header is not whole.
        FixtureCase{"EndsAfterTheLengthsFirstByte", expansionFixture(2, 113), "Wasteland.", "106 "},
        FixtureCase{"EndsAfterTheLengthsSecondByte", expansionFixture(2, 114), "Wasteland.",
                    "106 "},
        FixtureCase{"EndsBeforeTheLengthsLastByte", expansionFixture(2, 115), "Wasteland.", "106 "},
        // The header is whole but the word lies past the end: it reads as 0,
        // and the write then grows the file.
        FixtureCase{"EndsBeforeTheWord", expansionFixture(2, 116), "Forest.", "106 116 "}),
    [](const ::testing::TestParamInfo<FixtureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelmora
