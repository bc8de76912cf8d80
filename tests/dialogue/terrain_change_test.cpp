#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "dialogue_fixture.hpp"
#include "support/map_bytes.hpp"

namespace pelmora {
namespace {

using testing::MenuScreen;
using testing::readFile;
using testing::Second;
using testing::TerrainList;
using testing::TrapMessage;

using testing::mapBytes;

std::string mapWithWord(std::uint8_t low, std::uint8_t high, std::size_t size = 300) {
  std::string bytes = mapBytes(size);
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

// Only a map is changed: anything else is refused where its terrain would
// be read, through the trap, and left as it was, its size included.
struct NearMap {
  const char* name;
  std::string bytes;
};

std::string withBytes(std::string bytes, std::size_t at, std::string_view text) {
  bytes.replace(at, text.size(), text);
  return bytes;
}

class NoMap : public TerrainChange, public ::testing::WithParamInterface<NearMap> {};

TEST_P(NoMap, IsRefusedThroughTheTrapAndLeftAsItWas) {
  const std::string path = folder.write("near.pud", GetParam().bytes);
  answer("1");
  answer(path);
  answer("2");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(screen(), TrapMessage);
  EXPECT_TRUE(readFile(path) == GetParam().bytes);
  EXPECT_EQ(system.writes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    NearMaps, NoMap,
    ::testing::Values(NearMap{"Notes", "hello notes\n"}, NearMap{"Empty", ""},
                      NearMap{"OtherType", withBytes(mapBytes(), 8, "WAR2 MAQ")},
                      NearMap{"TypeLength15", withBytes(mapBytes(), 4, std::string("\x0f", 1))},
                      NearMap{"EraLength4", withBytes(mapBytes(), 102, std::string("\x04", 1))},
                      NearMap{"DimForEra", withBytes(mapBytes(), 98, "DIM ")},
                      NearMap{"Size17", mapBytes(17)}, NearMap{"Size18", mapBytes(18)},
                      NearMap{"Size106", mapBytes(106)}, NearMap{"Size107", mapBytes(107)}),
    [](const ::testing::TestParamInfo<NearMap>& info) { return std::string(info.param.name); });

// A map that holds its word whole is a map, however short; the change
// never makes it longer.
class ShortMap : public TerrainChange, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ShortMap, IsChangedAndDoesNotGrow) {
  const std::string before = mapBytes(GetParam());
  const std::string path = folder.write("short.pud", before);
  EXPECT_EQ(change(path, "2").substr(0, 35), "The current terrain type is Forest.");
  std::string expected = before;
  expected[106] = 1;
  EXPECT_TRUE(readFile(path) == expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShortMap, ::testing::Values(108, 116, 117, 118));

class NoFileOfBytes : public TerrainChange, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoFileOfBytes, IsNoMap) {
  const std::string name = *GetParam() == '/' ? GetParam() : folder.file(GetParam());
  std::filesystem::create_directory(folder.file("folder"));
  answer("1");
  answer(name);
  answer("1");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(screen(), TrapMessage);
  EXPECT_EQ(system.writes, 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, NoFileOfBytes,
                         ::testing::Values("/dev/zero", "/dev/null", "folder"));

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
  EXPECT_EQ(system.reads, 3);  // one for each pass, and one right before the write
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
  EXPECT_EQ(system.reads, 2);  // the terrain screen's, and the change's own
  EXPECT_FALSE(files.isOpen(MapFile));
}

// The dialogue closes the map itself once it is written, so a close that
// fails there is the dialogue's failure: it reaches the trap. The end would
// close the map too, but a failure at the end is no longer the trap's. The
// success line waits for the close, which tells that the change is in the
// file: it never comes before the error screen.
TEST_F(TerrainChange, CloseThatFailsAfterTheWriteReachesTheTrap) {
  const std::string path = folder.write("map.pud", mapWithWord(0, 0));
  system.refusedClose = 2;  // the first close follows the existence check
  std::string atTheClose;
  system.onClose = [&] { atTheClose = screen(); };
  answer("1");
  answer(path);
  answer("2");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(atTheClose, "The current terrain type is Forest.\n" + TerrainList + "2");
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
  EXPECT_EQ(system.writes, 1);  // both words in one write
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

// Both words go out in one write. When it fails, what the file held is put
// back through the same handle, so that a failed change leaves the map as
// it was, however much of the write reached the file; a failing put-back
// changes nothing of that, and the first failure is the one that counts.
struct FailedWriteCase {
  const char* name;
  std::map<int, SysError> failing;
  std::map<int, std::size_t> shortened;
};

class FailedWrite : public TerrainChange, public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWrite, LeavesTheMapAsItWas) {
  const std::string path = copyOfCrisscross(folder);
  std::string before = readFile(path);
  before[106] = 2;
  before[116] = 3;
  folder.write("criss.pud", before);
  system.failingWrites = GetParam().failing;
  system.shortWrites = GetParam().shortened;
  EXPECT_EQ(change(path, "2", 1), TrapMessage);
  EXPECT_EQ(diffOffsets(before, readFile(path)), "");
  EXPECT_EQ(system.opens, 2);  // never opened again for the put-back
  EXPECT_FALSE(files.isOpen(MapFile));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedWrite,
    ::testing::Values(FailedWriteCase{"DeviceError", {{1, SysError::DeviceError}}, {}},
                      FailedWriteCase{"DiskFull", {{1, SysError::NoSpace}}, {}},
                      FailedWriteCase{"ShortWrite", {}, {{1, 3}}},
                      FailedWriteCase{"ShortWriteAndPutBackShortToo", {}, {{1, 5}, {2, 2}}},
                      FailedWriteCase{"PutBackFailsToo",
                                      {{1, SysError::DeviceError}, {2, SysError::DeviceError}},
                                      {}}),
    [](const ::testing::TestParamInfo<FailedWriteCase>& info) {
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
  std::string bytes = mapBytes(130);
  bytes[106] = 2;
  bytes[107] = 0;
  bytes[117] = 0;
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
        // The header is whole but the word is not: no ERAX word, and the
        // file does not grow.
        FixtureCase{"EndsBeforeTheWord", expansionFixture(2, 116), "Wasteland.", "106 "},
        FixtureCase{"EndsInsideTheWord", expansionFixture(2, 117), "Wasteland.", "106 "},
        FixtureCase{"EndsAfterTheWord", expansionFixture(2, 118), "Swampland.", "106 116 "}),
    [](const ::testing::TestParamInfo<FixtureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelmora
