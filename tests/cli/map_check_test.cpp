/*
 * Runs checkMaps on real maps and on maps built byte by byte, and compares its return value, its
 * problem lines and its closing summary with exact text. Problems found inside a map go to the
 * first output, while the summary and the files that are no map go to the second. The fixture's
 * check() gathers both in shared outputs, so a test that makes several runs calls checkMaps
 * directly with fresh ones.
 */
#include "cli/map_check.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/posix_file_system.hpp"
#include "support/string_output.hpp"
#include "support/temp_folder.hpp"
#include "support/tile_map_bytes.hpp"

namespace pelmora {
namespace {

using testing::cellBytes;
using testing::dimensions;
using testing::mapStart;
using testing::section;
using testing::sectionHeader;
using testing::StringOutput;
using testing::tileMap;

class MapCheck : public ::testing::Test {
 protected:
  // Both outputs keep growing from call to call, so the exact comparisons on them hold only for
  // the first call in a test.
  bool check(const std::vector<std::string>& paths, bool recursive = false) {
    return checkMaps(paths, files, out, err, CheckOptions{{}, recursive});
  }

  testing::TempFolder folder;
  PosixFileSystem files;
  StringOutput out;
  StringOutput err;
};

TEST_F(MapCheck, RealMapsAreSound) {
  std::vector<std::string> maps;
  for (const char* name : {"farscape.pud", "islands.pud", "crisscross.pud", "ambush.pud"}) {
    maps.push_back(folder.copyMap(name));
  }
  EXPECT_TRUE(check(maps));
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "pelmora: 4 maps checked, 0 with problems, 0 failed\n");
}

struct Case {
  const char* name;
  std::string bytes;
  // Empty for a sound map, which is also what tells the test to expect true from checkMaps.
  std::vector<std::string> problems;  // each line after "PATH: "
};

TEST_F(MapCheck, EachProblemGetsItsLine) {
  // Four codes for a 2 by 2 map, drawing no complaint under any of the four terrains, so the cases
  // that vary only the terrain words show only what those words cause.
  const std::vector<std::uint16_t> plain{0x0010, 0x0592, 0x0070, 0x0080};
  const std::string lengthPast = "damaged section table: a length runs past the end of the file";
  // A cell is counted under one problem only: in both.pud, 0x0014 is in no terrain and 0x003a is
  // missing just from Swampland, giving one cell each. In cells-past.pud the 8 bytes announced fit
  // 2 by 2 cells of two bytes, but only 4 follow, whereas disagree.pud has 8 whole bytes where 3
  // by 2 cells need 12.
  const std::vector<Case> cases{
      {"plain.pud", tileMap(0, 2, 2, plain), {}},
      {"zero.pud",
       tileMap(0, 2, 2, {0x0000, 0x0000, 0x0010, 0x0010}),
       {"2 cells with a tile code that no terrain has"}},
      {"water.pud",
       tileMap(0, 2, 2, {0x0015, 0x0016, 0x0027, 0x0010}),
       {"3 cells with a tile code that Forest, the map's terrain, lacks"}},
      {"both.pud",
       tileMap(3, 2, 2, {0x003a, 0x0014, 0x0010, 0x0010}),
       {"1 cell with a tile code that no terrain has",
        "1 cell with a tile code that Swampland, the map's terrain, lacks"}},
      {"past.pud", tileMap(0, 2, 2, plain) + sectionHeader("SIGN", 100) + "x", {lengthPast}},
      // MTXM's own length past the end: the cells are not read, and the
      // length is told once.
      {"cells-past.pud",
       mapStart(0) + dimensions(2, 2) + sectionHeader("MTXM", 8) + cellBytes({0x10, 0x10}),
       {lengthPast}},
      {"disagree.pud", tileMap(0, 3, 2, plain), {"damaged section table: DIM and MTXM disagree"}},
      {"no-dim.pud",
       mapStart(0) + section("MTXM", cellBytes(plain)),
       {"no DIM section that gives the map's size"}},
      {"no-cells.pud",
       mapStart(0) + dimensions(2, 2),
       {"no MTXM section that gives the map's cells"}},
      // Beside ERAX 3, the older ERA word may be Wasteland or Swampland;
      // beside any other ERAX word, only that word.
      {"era0-erax3.pud",
       tileMap(0, 2, 2, plain, 3),
       {"ERA word 0 (Forest) disagrees with ERAX word 3 (Swampland)"}},
      {"era2-erax3.pud", tileMap(2, 2, 2, plain, 3), {}},
      {"era3-erax3.pud", tileMap(3, 2, 2, plain, 3), {}},
      {"era1-erax1.pud", tileMap(1, 2, 2, plain, 1), {}},
      {"era1-erax0.pud",
       tileMap(1, 2, 2, plain, 0),
       {"ERA word 1 (Winter) disagrees with ERAX word 0 (Forest)"}},
      {"era2-erax2.pud", tileMap(2, 2, 2, plain, 2), {}},
      {"era3-erax2.pud",
       tileMap(3, 2, 2, plain, 2),
       {"ERA word 3 (Swampland) disagrees with ERAX word 2 (Wasteland)"}},
      {"era9-erax3.pud",
       tileMap(9, 2, 2, plain, 3),
       {"ERA word 9 (unknown) disagrees with ERAX word 3 (Swampland)"}},
      {"word9.pud", tileMap(9, 2, 2, plain), {"terrain word 9 names no terrain"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string map = folder.write(c.name, c.bytes);
    StringOutput lines;
    StringOutput summary;
    // False as soon as one problem is found, even though the map was read and nothing failed.
    EXPECT_EQ(checkMaps({map}, files, lines, summary), c.problems.empty());
    std::string expected;
    for (const std::string& problem : c.problems) expected += map + ": " + problem + "\n";
    EXPECT_EQ(lines.str(), expected);
    // The summary counts maps, not problem lines: both.pud gives two lines and still adds 1. A
    // damaged section table is a problem of a checked map, not a failure.
    EXPECT_EQ(summary.str(), std::string("pelmora: 1 map checked, ") +
                                 (c.problems.empty() ? "0" : "1") + " with problems, 0 failed\n");
  }
}

// A folder stands for its maps, with -R those of its folders too; a file
// that is no map is named on the error stream as the listing names it, and
// is not counted as checked.
TEST_F(MapCheck, AFolderIsCheckedMapByMap) {
  std::filesystem::create_directories(folder.path() / "pack" / "deep");
  folder.write("pack/a.pud", tileMap(0, 2, 2, {0x0010, 0x0010, 0x0010, 0x0010}));
  // The words are ERA 0 and ERAX 3. Neither Forest nor Swampland has 0x0015, so the terrain named
  // in the expected line shows that ERAX decides which tile set the cells are held against.
  folder.write("pack/deep/b.pud", tileMap(0, 2, 2, {0x0015, 0x0010, 0x0010, 0x0010}, 3));
  folder.write("pack/notes.pud", "Only named like a map.\n");
  const std::string pack = folder.file("pack");
  EXPECT_FALSE(check({pack}, true));
  EXPECT_EQ(out.str(),
            pack +
                "/deep/b.pud: 1 cell with a tile code that Swampland, the map's terrain, lacks\n" +
                pack + "/deep/b.pud: ERA word 0 (Forest) disagrees with ERAX word 3 (Swampland)\n");
  EXPECT_EQ(err.str(), "pelmora: " + pack + "/notes.pud: not a map file\n" +
                           "pelmora: 2 maps checked, 1 with problems, 1 failed\n");

  StringOutput sound;
  StringOutput summary;
  // Without recursion b.pud is not reached and a.pud is sound, so the false result comes from
  // notes.pud alone.
  EXPECT_FALSE(checkMaps({pack}, files, sound, summary));
  EXPECT_EQ(sound.str(), "");
  EXPECT_EQ(summary.str(), "pelmora: " + pack + "/notes.pud: not a map file\n" +
                               "pelmora: 1 map checked, 0 with problems, 1 failed\n");
}

// The check only reads: no map is written, none is held.
TEST_F(MapCheck, NothingIsWritten) {
  // Has both a cell of code 0 and terrain words that disagree, so the bytes are compared after a
  // run that had something to report.
  const std::string bytes = tileMap(0, 2, 2, {0x0000, 0x0010, 0x0010, 0x0010}, 3);
  const std::string map = folder.write("a.pud", bytes);
  EXPECT_FALSE(check({map}));
  EXPECT_TRUE(testing::readFile(map) == bytes);
}

}  // namespace
}  // namespace pelmora
