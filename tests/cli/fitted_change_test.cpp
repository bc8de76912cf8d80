// --terrain with --fit: every cell whose code the new terrain lacks gets a
// code of the same solid class that the terrain has, and every other byte
// of the file stays as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "cli/terrain_batch.hpp"
#include "mapformat/map_tiles.hpp"
#include "platform/linux/posix_file_system.hpp"
#include "support/bytes_reader.hpp"
#include "support/string_output.hpp"
#include "support/temp_folder.hpp"
#include "support/tile_map_bytes.hpp"

namespace pelmora {
namespace {

using testing::readFile;
using testing::StringOutput;
using testing::tileMap;

// The real file system, counting the writes of every kind and the whole
// replaces.
class CountingFileSystem : public PosixFileSystem {
 public:
  int positionedWrites = 0;
  int replaces = 0;
  TransferResult writeAt(FileHandle handle, std::int64_t offset, const std::uint8_t* bytes,
                         std::size_t count) override {
    ++positionedWrites;
    return PosixFileSystem::writeAt(handle, offset, bytes, count);
  }
  TransferResult replaceWhole(const std::string& path, FileHandle original,
                              std::span<const std::uint8_t> bytes) override {
    ++replaces;
    return PosixFileSystem::replaceWhole(path, original, bytes);
  }
};

struct FitCase {
  const char* name;
  std::string bytes;
  TerrainType type;
  std::string line;  // after the path
  std::uint32_t fitted;
};

std::vector<TileCode> cellsOf(const std::string& map) {
  testing::BytesReader reader(map);
  const TileReading read = readMapTiles(reader);
  return read.tiles ? read.tiles->cells : std::vector<TileCode>{};
}

// Where the map's MTXM data starts, and how long it is.
std::pair<std::size_t, std::size_t> cellsSpan(const std::string& map) {
  testing::BytesReader reader(map);
  const TileReading read = readMapTiles(reader);
  return {static_cast<std::size_t>(read.tiles->offset), read.tiles->cells.size() * 2};
}

std::vector<FitCase> fitCases() {
  std::vector<std::uint16_t> coasts(16, 0x0010);
  std::fill(coasts.begin(), coasts.begin() + 14, 0x003a);
  // Every code that Swampland lacks, with boundary tiles and plain ground.
  const std::vector<std::uint16_t> lacking{0x0015, 0x0016, 0x0017, 0x0025, 0x0026, 0x0027,
                                           0x003a, 0x003b, 0x004a, 0x004b, 0x0592, 0x0010,
                                           0x0041, 0x0064, 0x0592, 0x0080};
  return {
      {"coasts.pud", tileMap(0, 4, 4, coasts), TerrainType::Swampland,
       ": Forest -> Swampland, 14 cells fitted", 14},
      {"every.pud", tileMap(1, 4, 4, lacking), TerrainType::Swampland,
       ": Winter -> Swampland, 10 cells fitted", 10},
      {"winter.pud", tileMap(1, 2, 2, {0x0015, 0x003a, 0x0592, 0x0027}), TerrainType::Forest,
       ": Winter -> Forest, 2 cells fitted", 2},
      // The swamp words: ERA gets Wasteland beside ERAX's Swampland.
      {"erax.pud", tileMap(0, 2, 2, {0x004b, 0x0010, 0x0010, 0x0010}, 0), TerrainType::Swampland,
       ": Forest -> Swampland, 1 cell fitted", 1},
      // Code 0 is in no set: no class to keep, so it stays, and is told.
      {"zero.pud", tileMap(2, 2, 2, {0x0000, 0x003a, 0x0010, 0x0010}), TerrainType::Swampland,
       ": Wasteland -> Swampland, 1 cell fitted, 1 cell Swampland lacks", 1},
      // A map of the terrain already that carries codes it lacks.
      {"same.pud", tileMap(2, 2, 2, {0x003a, 0x004b, 0x0010, 0x0010}, 3), TerrainType::Swampland,
       ": Swampland, 2 cells fitted", 2},
  };
}

class FittedChange : public ::testing::Test {
 protected:
  bool fit(const std::string& path, TerrainType type, bool dryRun, StringOutput& line) {
    ChangeOptions options;
    options.fit = true;
    options.dryRun = dryRun;
    return changeTerrain({path}, type, files, line, err, options);
  }

  testing::TempFolder folder;
  CountingFileSystem files;
  StringOutput err;
};

// The result is checked against the same map changed without fitting: they
// differ in the fitted cells alone, each of which had a code the terrain
// lacks and has now one of its own class that the terrain has.
TEST_F(FittedChange, FittedCellsKeepTheirClassAndEveryOtherByteStays) {
  for (const FitCase& c : fitCases()) {
    SCOPED_TRACE(c.name);
    const std::string map = folder.write(c.name, c.bytes);
    const std::string plain = folder.write(std::string("plain-") + c.name, c.bytes);
    StringOutput line;
    EXPECT_TRUE(fit(map, c.type, false, line));
    EXPECT_EQ(line.str(), map + c.line + "\n");
    StringOutput ignored;
    EXPECT_TRUE(changeTerrain({plain}, c.type, files, ignored, err));

    const std::string after = readFile(map);
    const std::string expected = readFile(plain);
    ASSERT_EQ(after.size(), c.bytes.size());
    const auto [cellsAt, cellsLength] = cellsSpan(c.bytes);
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (i < cellsAt || i >= cellsAt + cellsLength) {
        EXPECT_EQ(after[i], expected[i]) << "byte " << i;
      }
    }
    const std::vector<TileCode> before = cellsOf(c.bytes);
    const std::vector<TileCode> now = cellsOf(after);
    ASSERT_EQ(now.size(), before.size());
    std::uint32_t changed = 0;
    for (std::size_t cell = 0; cell < now.size(); ++cell) {
      if (anyTerrainHas(before[cell])) {
        EXPECT_TRUE(terrainHas(c.type, now[cell])) << cell;
      }
      if (now[cell] == before[cell]) continue;
      ++changed;
      EXPECT_FALSE(terrainHas(c.type, before[cell])) << cell;
      EXPECT_TRUE(partsOf(before[cell]).solid && partsOf(now[cell]).solid) << cell;
      EXPECT_EQ(partsOf(now[cell]).group, partsOf(before[cell]).group) << cell;
    }
    EXPECT_EQ(changed, c.fitted);
  }
  EXPECT_EQ(err.str(), "");
}

TEST_F(FittedChange, TheSameMapAlwaysComesOutTheSame) {
  for (const FitCase& c : fitCases()) {
    SCOPED_TRACE(c.name);
    const std::string first = folder.write(std::string("1-") + c.name, c.bytes);
    const std::string second = folder.write(std::string("2-") + c.name, c.bytes);
    StringOutput lines;
    EXPECT_TRUE(fit(first, c.type, false, lines));
    EXPECT_TRUE(fit(second, c.type, false, lines));
    EXPECT_TRUE(readFile(first) == readFile(second));
    EXPECT_TRUE(readFile(first) != c.bytes);
  }
}

// A dry run tells the same count of cells, as cells to fit, and leaves the
// file as it was, its time included.
TEST_F(FittedChange, ADryRunTellsAndChangesNoByteAndNoTime) {
  for (const FitCase& c : fitCases()) {
    SCOPED_TRACE(c.name);
    const std::string map = folder.write(c.name, c.bytes);
    const utimbuf old{1000000000, 1000000000};
    ASSERT_EQ(::utime(map.c_str(), &old), 0);
    StringOutput line;
    EXPECT_TRUE(fit(map, c.type, true, line));
    std::string told = c.line;
    told.replace(told.find(" fitted"), 7, " to fit");
    EXPECT_EQ(line.str(), map + told + "\n");
    EXPECT_TRUE(readFile(map) == c.bytes);
    struct stat st {};
    ASSERT_EQ(::stat(map.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);
  }
  EXPECT_EQ(files.positionedWrites, 0);
  EXPECT_EQ(files.replaces, 0);
}

// A map that needs no fitting is changed as without --fit, in one
// positioned write of its own file; one that needs it is put in its place
// whole, with no positioned write to the old file.
TEST_F(FittedChange, OnlyAMapThatNeedsFittingIsReplacedWhole) {
  const std::string fits =
      folder.write("fits.pud", tileMap(1, 2, 2, {0x0015, 0x003a, 0x0592, 0x0010}));
  struct stat before {};
  ASSERT_EQ(::stat(fits.c_str(), &before), 0);
  StringOutput line;
  EXPECT_TRUE(fit(fits, TerrainType::Wasteland, false, line));
  EXPECT_EQ(line.str(), fits + ": Winter -> Wasteland\n");
  struct stat after {};
  ASSERT_EQ(::stat(fits.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(files.positionedWrites, 1);
  EXPECT_EQ(files.replaces, 0);

  const std::string needs =
      folder.write("needs.pud", tileMap(1, 2, 2, {0x0015, 0x0010, 0x0010, 0x0010}));
  ASSERT_EQ(::chmod(needs.c_str(), 0640), 0);
  ASSERT_EQ(::stat(needs.c_str(), &before), 0);
  EXPECT_TRUE(fit(needs, TerrainType::Forest, false, line));
  ASSERT_EQ(::stat(needs.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(files.replaces, 1);
  // The new map is written through a descriptor of its own, whole.
  EXPECT_EQ(files.positionedWrites, 2);
  EXPECT_EQ(err.str(), "");
}

// Cells that cannot be read (DIM and MTXM disagree here) are not fitted:
// the terrain changes alone.
TEST_F(FittedChange, AMapWhoseCellsCannotBeReadGetsTheTerrainAlone) {
  const std::string bytes = tileMap(0, 3, 2, {0x003a, 0x003a, 0x003a, 0x003a});
  const std::string map = folder.write("short.pud", bytes);
  StringOutput line;
  EXPECT_TRUE(fit(map, TerrainType::Swampland, false, line));
  EXPECT_EQ(line.str(), map + ": Forest -> Swampland\n");
  EXPECT_TRUE(readFile(map).substr(120) == bytes.substr(120));
  EXPECT_EQ(files.replaces, 0);
}

TEST_F(FittedChange, TheSummaryCountsTheMapsFitted) {
  const std::vector<std::string> maps{
      folder.write("a.pud", tileMap(0, 2, 2, {0x003a, 0x0010, 0x0010, 0x0010})),
      folder.write("b.pud", tileMap(0, 2, 2, {0x0010, 0x0010, 0x0010, 0x0010})),
  };
  for (const bool dryRun : {true, false}) {
    StringOutput lines;
    StringOutput summary;
    ChangeOptions options;
    options.fit = true;
    options.dryRun = dryRun;
    EXPECT_TRUE(changeTerrain(maps, TerrainType::Swampland, files, lines, summary, options));
    EXPECT_EQ(summary.str(), dryRun ? "pelmora: 2 maps would change to Swampland, 0 already "
                                      "Swampland, 0 failed, 1 map to fit\n"
                                    : "pelmora: 2 maps changed to Swampland, 0 already "
                                      "Swampland, 0 failed, 1 map fitted\n");
  }
}

// A map reached twice in one walk, by a link and by its own name, is fitted
// and counted once, although the fitting made it a new file.
TEST_F(FittedChange, AMapReachedByALinkTooIsFittedOnce) {
  std::filesystem::create_directories(folder.path() / "a");
  const std::string map =
      folder.write("a/map.pud", tileMap(0, 2, 2, {0x003a, 0x0010, 0x0010, 0x0010}));
  ASSERT_EQ(::symlink("a/map.pud", folder.file("link.pud").c_str()), 0);
  StringOutput lines;
  StringOutput summary;
  ChangeOptions options;
  options.fit = true;
  options.recursive = true;
  EXPECT_TRUE(changeTerrain({folder.path().string()}, TerrainType::Swampland, files, lines, summary,
                            options));
  EXPECT_EQ(lines.str(), folder.file("link.pud") + ": Forest -> Swampland, 1 cell fitted\n");
  EXPECT_EQ(summary.str(), "");
}

}  // namespace
}  // namespace pelmora
