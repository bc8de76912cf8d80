#include "cli/map_listing.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/terrain_batch.hpp"
#include "platform/linux/posix_file_system.hpp"
#include "support/string_output.hpp"
#include "support/temp_folder.hpp"
#include "support/tile_map_bytes.hpp"

namespace pelmora {
namespace {

using testing::StringOutput;

// The real file system, counting the listings of each folder; the folders
// in `refused` cannot be listed, as one that may be entered but not read.
class CountingFileSystem : public PosixFileSystem {
 public:
  DirectoryListing listDirectory(const std::string& path) override {
    ++listings[path];
    if (refused.count(path) != 0) return DirectoryListing{SysError::AccessDenied, {}, 0, {}};
    return PosixFileSystem::listDirectory(path);
  }
  std::map<std::string, int> listings;
  std::set<std::string> refused;
};

class MapListing : public ::testing::Test {
 protected:
  MapListing() {
    folder.copyMap("farscape.pud", "Castle 1 on 1.pud");
    folder.copyMap("islands.pud", "map.pud");
    folder.copyMap("ambush.pud", "Castle 2 on 2.pud");
  }
  std::string path(const std::string& name) const { return folder.file(name); }

  testing::TempFolder folder;
  CountingFileSystem files;
  StringOutput out;
  StringOutput err;
};

// However many of its paths are given, and however they spell it, a folder
// is listed once, and each path gets its own entry's DOS name.
TEST_F(MapListing, EachFolderIsListedOnce) {
  const std::string dir = folder.path().string();
  struct Row {
    std::string path;
    std::string line;  // what the listing shows before the path
  };
  const std::vector<Row> rows = {
      {path("Castle 2 on 2.pud"), "CASTLE~2.PUD  Forest   "},
      {dir + "//map.pud", "MAP.PUD       Winter   "},
      {dir + "/./Castle 1 on 1.pud", "CASTLE~1.PUD  Forest   "},
      {path("map.pud"), "MAP.PUD       Winter   "},
      {path("Castle 2 on 2.pud"), "CASTLE~2.PUD  Forest   "},
  };
  std::vector<std::string> paths;
  std::string expected;
  for (const Row& row : rows) {
    paths.push_back(row.path);
    expected += row.line + "  " + row.path + "\n";
  }
  EXPECT_TRUE(listMaps(paths, files, out, err));
  EXPECT_EQ(files.listings, (std::map<std::string, int>{{dir, 1}}));
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(out.str(), expected);
}

// A folder that cannot be listed is not asked again for each path.
TEST_F(MapListing, AFolderThatCannotBeListedIsAskedOnce) {
  folder.copyMap("islands.pud", "ICE.PUD");
  files.refused.insert(folder.path().string());
  EXPECT_TRUE(
      listMaps({path("ICE.PUD"), path("map.pud"), path("Castle 1 on 1.pud"), path("map.pud")},
               files, out, err));
  EXPECT_EQ(files.listings, (std::map<std::string, int>{{folder.path().string(), 1}}));
  EXPECT_TRUE(out.str().starts_with("ICE.PUD ")) << out.str();
  EXPECT_NE(out.str().find("\n?  "), std::string::npos) << out.str();
}

// A change names no DOS name, so it lists no folder at all.
TEST_F(MapListing, AChangeListsNoFolder) {
  EXPECT_TRUE(changeTerrain({path("map.pud"), path("Castle 1 on 1.pud"), path("map.pud")},
                            TerrainType::Winter, files, out, err));
  // map.pud, named twice, is one map.
  EXPECT_EQ(err.str(), "pelmora: 1 map changed to Winter, 1 already Winter, 0 failed\n");
  EXPECT_EQ(files.listings, (std::map<std::string, int>{}));
}

// Of the real maps, only farscape uses coasts that Swampland lacks.
TEST_F(MapListing, LongTellsWhichTerrainsTheRealMapsFit) {
  const std::vector<std::pair<std::string, std::string>> maps{{"farscape.pud", "  8  123-  "},
                                                              {"islands.pud", "  4  1234  "},
                                                              {"crisscross.pud", "  4  1234  "},
                                                              {"ambush.pud", "  3  1234  "}};
  for (const auto& [name, fits] : maps) {
    StringOutput line;
    EXPECT_TRUE(
        listMaps({folder.copyMap(name)}, files, line, err, ListingOptions{{}, false, true}));
    EXPECT_NE(line.str().find(fits), std::string::npos) << line.str();
  }
}

// The fits field names the terrains whose tile sets hold every code of the
// map's cells, by their digits in the dialogue's list.
TEST_F(MapListing, LongTellsWhichTerrainsAMapFits) {
  using testing::tileMap;
  struct Case {
    const char* name;
    std::string bytes;
    const char* fits;
  };
  const std::vector<Case> cases{
      {"plain.pud", tileMap(0, 2, 2, {0x0010, 0x0592, 0x0070, 0x0080}), "1234"},
      // A water that only Winter and Wasteland have.
      {"water.pud", tileMap(1, 2, 2, {0x0010, 0x0015, 0x0070, 0x0080}), "-23-"},
      // A coast that Swampland lacks.
      {"coast.pud", tileMap(0, 2, 2, {0x003a, 0x0010, 0x0010, 0x0010}), "123-"},
      // Code 0, in no terrain at all, beside a code all have.
      {"zero.pud", tileMap(0, 2, 2, {0x0000, 0x0010, 0x0010, 0x0010}), "----"},
      // DIM and MTXM that disagree: the cells are not read.
      {"short.pud", tileMap(0, 3, 2, {0x0010, 0x0010, 0x0010, 0x0010}), "?"},
      {"notiles.pud", testing::mapStart(0) + testing::dimensions(2, 2), "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string map = folder.write(c.name, c.bytes);
    StringOutput one;
    EXPECT_TRUE(listMaps({map}, files, one, err, ListingOptions{{}, false, true}));
    const std::string line = one.str();
    const std::size_t players = line.find("  2  ");
    ASSERT_NE(players, std::string::npos) << line;
    EXPECT_EQ(line.substr(players + 5, 4), (std::string(c.fits) + "    ").substr(0, 4)) << line;
    EXPECT_NE(line.find("  'Made by a test'  "), std::string::npos) << line;
  }
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace pelmora
