#include "cli/terrain_batch.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "cli/command_line.hpp"
#include "cli/map_listing.hpp"
#include "platform/linux/posix_file_system.hpp"
#include "support/string_output.hpp"
#include "support/temp_folder.hpp"
#include "support/tile_map_bytes.hpp"

namespace pelmora {
namespace {

using testing::readFile;
using testing::StringOutput;

// The real file system, with the faults that no real disk here can be made
// to show on demand: a refused write at one offset, and reads that hand
// over only a few bytes at a time, as a network or FUSE file system may.
class FaultyFileSystem : public PosixFileSystem {
 public:
  std::optional<std::int64_t> refusedWriteAt;
  std::optional<int> shortWrite;  // the write, counted from 1, that puts one byte less
  std::size_t bytesPerRead = std::numeric_limits<std::size_t>::max();
  int writes = 0;

  TransferResult readAt(FileHandle handle, std::int64_t offset, std::uint8_t* into,
                        std::size_t count) override {
    return PosixFileSystem::readAt(handle, offset, into, std::min(count, bytesPerRead));
  }
  TransferResult writeAt(FileHandle handle, std::int64_t offset, const std::uint8_t* bytes,
                         std::size_t count) override {
    ++writes;
    if (offset == refusedWriteAt) return TransferResult{SysError::DeviceError, 0};
    if (writes == shortWrite) return PosixFileSystem::writeAt(handle, offset, bytes, count - 1);
    return PosixFileSystem::writeAt(handle, offset, bytes, count);
  }
};

class TerrainBatch : public ::testing::Test {
 protected:
  bool change(const std::string& path, TerrainType type) {
    return changeTerrain({path}, type, files, out, err);
  }

  testing::TempFolder folder;
  FaultyFileSystem files;
  StringOutput out;
  StringOutput err;
};

// crisscross.pud carries an ERAX word at 116 beside its ERA word at 106.
TEST_F(TerrainBatch, ASwampMapWhoseWriteFailsIsLeftAsItWas) {
  const std::string map = folder.copyMap("crisscross.pud");
  const std::string before = readFile(map);
  files.refusedWriteAt = 106;
  EXPECT_FALSE(change(map, TerrainType::Swampland));
  EXPECT_TRUE(readFile(map) == before);
  EXPECT_EQ(files.writes, 2);  // both words at once, refused; the put-back refused too
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "pelmora: " + map + ": Input/output error\n");
}

TEST_F(TerrainBatch, APlainMapWhoseWriteFailsIsLeftAsItWas) {
  const std::string map = folder.copyMap("farscape.pud");
  const std::string before = readFile(map);
  files.refusedWriteAt = 106;
  EXPECT_FALSE(change(map, TerrainType::Winter));
  EXPECT_TRUE(readFile(map) == before);
  EXPECT_EQ(err.str(), "pelmora: " + map + ": Input/output error\n");
}

// A write that came back short was put back: the map is as it was, and it
// is a failure of that map, never a change made. Both kinds of map, since a
// swamp map's write spans both its words.
TEST_F(TerrainBatch, AShortWritePutBackIsAFailureOfThatMap) {
  for (const char* name : {"farscape.pud", "crisscross.pud"}) {
    SCOPED_TRACE(name);
    const std::string map = folder.copyMap(name);
    const std::string before = readFile(map);
    files.writes = 0;
    files.shortWrite = 1;
    StringOutput lines;
    StringOutput complaints;
    EXPECT_FALSE(changeTerrain({map}, TerrainType::Swampland, files, lines, complaints));
    EXPECT_EQ(files.writes, 2);  // the change, and the put-back
    EXPECT_TRUE(readFile(map) == before);
    EXPECT_EQ(lines.str(), "");
    EXPECT_EQ(complaints.str(), "pelmora: " + map + ": No space left on device\n");
  }
}

TEST_F(TerrainBatch, ReadsOfOneByteAtATimeStillFindTheSwampWord) {
  const std::string map = folder.copyMap("crisscross.pud");
  std::string expected = readFile(map);
  expected[116] = 3;
  expected[106] = 2;
  files.bytesPerRead = 1;
  EXPECT_TRUE(change(map, TerrainType::Swampland));
  EXPECT_TRUE(readFile(map) == expected);
  EXPECT_EQ(out.str(), map + ": Forest -> Swampland\n");

  StringOutput listed;
  EXPECT_TRUE(listMaps({map}, files, listed, err));
  EXPECT_TRUE(listed.str().ends_with("  Swampland  " + map + "\n")) << listed.str();
  EXPECT_EQ(err.str(), "");
}

// A map whose ERA word does not follow its ERAX word gets that word
// written too, and its line says so: older versions read only the ERA word,
// so what they show changes even where the newer word already names the
// terrain. Only a map whose every word is already what the change writes is
// unchanged. The dry run tells the same.
TEST_F(TerrainBatch, ALineTellsTheChangeThatOlderVersionsSee) {
  using testing::tileMap;
  const std::vector<std::uint16_t> cells{0x0010, 0x0010, 0x0010, 0x0010};
  struct Case {
    const char* name;
    int era;
    int expansion;
    TerrainType type;
    std::string line;  // after the path
    int eraAfter;
    int expansionAfter;
  };
  const std::vector<Case> cases{
      {"swamp.pud", 0, 3, TerrainType::Swampland,
       ": Swampland -> Swampland, for older versions Forest -> Wasteland", 2, 3},
      {"winter.pud", 0, 1, TerrainType::Winter,
       ": Winter -> Winter, for older versions Forest -> Winter", 1, 1},
      {"toforest.pud", 0, 3, TerrainType::Forest,
       ": Swampland -> Forest, for older versions Forest still", 0, 0},
      {"mixed.pud", 1, 0, TerrainType::Wasteland,
       ": Forest -> Wasteland, for older versions Winter -> Wasteland", 2, 2},
      // Words that follow each other tell nothing more.
      {"follows.pud", 2, 3, TerrainType::Winter, ": Swampland -> Winter", 1, 1},
      {"plain.pud", 0, 0, TerrainType::Swampland, ": Forest -> Swampland", 2, 3},
      {"same.pud", 2, 3, TerrainType::Swampland, ": Swampland, unchanged", 2, 3},
  };
  for (const bool dryRun : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (dryRun ? " (dry run)" : ""));
      const std::string bytes = tileMap(c.era, 2, 2, cells, c.expansion);
      const std::string map = folder.write(c.name, bytes);
      StringOutput line;
      ChangeOptions options;
      options.dryRun = dryRun;
      EXPECT_TRUE(changeTerrain({map}, c.type, files, line, err, options));
      EXPECT_EQ(line.str(), map + c.line + "\n");
      const std::string after = readFile(map);
      EXPECT_EQ(after[106], dryRun ? c.era : c.eraAfter);
      EXPECT_EQ(after[116], dryRun ? c.expansion : c.expansionAfter);
    }
  }
  EXPECT_EQ(err.str(), "");
}

// A map whose cells use codes the new terrain's tile set lacks is changed
// as any other, and its line counts the cells that terrain has no picture
// for; the dry run tells the same, and writes nothing.
TEST_F(TerrainBatch, ALineCountsTheCellsTheNewTerrainLacks) {
  using testing::tileMap;
  std::vector<std::uint16_t> coasts(16, 0x0010);
  std::fill(coasts.begin(), coasts.begin() + 14, 0x003a);
  struct Case {
    const char* name;
    std::string bytes;
    TerrainType type;
    std::string line;  // after the path
  };
  const std::vector<Case> cases{
      {"a.pud", tileMap(0, 4, 4, coasts), TerrainType::Swampland,
       ": Forest -> Swampland, 14 cells Swampland lacks"},
      {"one.pud", tileMap(1, 2, 2, {0x0015, 0x0010, 0x0592, 0x0010}), TerrainType::Forest,
       ": Winter -> Forest, 1 cell Forest lacks"},
      // Code 0 is in no set: whatever the terrain, there is no picture for it.
      {"zero.pud", tileMap(0, 2, 2, {0x0000, 0x0010, 0x0010, 0x0010}), TerrainType::Winter,
       ": Forest -> Winter, 1 cell Winter lacks"},
      {"same.pud", tileMap(2, 2, 2, {0x003a, 0x004b, 0x0010, 0x0010}, 3), TerrainType::Swampland,
       ": Swampland, unchanged, 2 cells Swampland lacks"},
      {"fits.pud", tileMap(1, 2, 2, {0x0015, 0x003a, 0x0592, 0x0010}), TerrainType::Wasteland,
       ": Winter -> Wasteland"},
      // Cells that cannot be read are not counted: DIM and MTXM disagree.
      {"short.pud", tileMap(0, 3, 2, {0x003a, 0x003a, 0x003a, 0x003a}), TerrainType::Swampland,
       ": Forest -> Swampland"},
  };
  for (const bool dryRun : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (dryRun ? " (dry run)" : ""));
      const std::string map = folder.write(c.name, c.bytes);
      StringOutput line;
      ChangeOptions options;
      options.dryRun = dryRun;
      EXPECT_TRUE(changeTerrain({map}, c.type, files, line, err, options));
      EXPECT_EQ(line.str(), map + c.line + "\n");
      const std::string after = readFile(map);
      EXPECT_EQ(after.size(), c.bytes.size());
      // Only the terrain word changes; every cell is as it was.
      EXPECT_TRUE(after.substr(120) == c.bytes.substr(120));
      if (dryRun) {
        EXPECT_TRUE(after == c.bytes);
      }
    }
  }
  EXPECT_EQ(err.str(), "");
}

TEST_F(TerrainBatch, TheSummaryCountsTheMapsWithCellsTheTerrainLacks) {
  using testing::tileMap;
  const std::vector<std::string> maps{
      folder.write("a.pud", tileMap(0, 2, 2, {0x003a, 0x0010, 0x0010, 0x0010})),
      folder.write("b.pud", tileMap(0, 2, 2, {0x0010, 0x0010, 0x0010, 0x0010})),
      folder.write("c.pud", tileMap(3, 2, 2, {0x004a, 0x004b, 0x0010, 0x0010})),
  };
  ChangeOptions preview;
  preview.dryRun = true;
  EXPECT_TRUE(changeTerrain(maps, TerrainType::Swampland, files, out, err, preview));
  EXPECT_EQ(err.str(),
            "pelmora: 2 maps would change to Swampland, 1 already Swampland, 0 failed, 2 maps with "
            "cells Swampland lacks\n");
  StringOutput summary;
  EXPECT_TRUE(changeTerrain(maps, TerrainType::Winter, files, out, summary));
  EXPECT_EQ(summary.str(), "pelmora: 3 maps changed to Winter, 0 already Winter, 0 failed\n");
}

// A FIFO swapped in between the check of what the path names and the open:
// the open finds it is no file of bytes, and it is named as no map, not as
// a permission refused.
class SwappedAfterTheCheck : public FaultyFileSystem {
 public:
  EntryStatus status(const std::string&) override {
    return EntryStatus{SysError::None, EntryKind::Regular};
  }
};

// With the Windows conventions, a pattern that matches nothing fails the
// command even where the map beside it is changed: the status tells that
// not everything asked was done.
TEST_F(TerrainBatch, AnUnmatchedPatternBesideAMapFailsTheCommand) {
  const std::string map = folder.copyMap("farscape.pud", "map.pud");
  const HostConventions windows{'\\', true, false, {}, {}, {}};
  for (const char* action : {"-t", "-l"}) {
    SCOPED_TRACE(action);
    std::vector<std::string> arguments{action};
    if (std::string_view(action) == "-t") arguments.push_back("winter");
    arguments.push_back(folder.path().string() + "/*.wav");
    arguments.push_back(map);
    StringOutput out;
    StringOutput err;
    EXPECT_EQ(runCommandLine(arguments, files, out, err, windows), SomeFailed);
    EXPECT_NE(out.str(), "");
    EXPECT_TRUE(err.str().ends_with("*.wav: no file matches\n")) << err.str();
  }
  EXPECT_EQ(readFile(map)[106], 1);
}

TEST(TerrainBatchRace, AFifoSwappedInAfterTheCheckIsNoMap) {
  testing::TempFolder folder;
  const std::string fifo = folder.file("map.pud");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  SwappedAfterTheCheck files;
  StringOutput out;
  StringOutput err;
  EXPECT_FALSE(changeTerrain({fifo}, TerrainType::Winter, files, out, err));
  EXPECT_EQ(err.str(), "pelmora: " + fifo + ": not a map file\n");
  EXPECT_EQ(files.writes, 0);
}

}  // namespace
}  // namespace pelmora
