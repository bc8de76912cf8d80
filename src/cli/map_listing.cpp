#include "cli/map_listing.hpp"

#include "cli/host_file.hpp"
#include "cli/map_walk.hpp"
#include "cli/path_failure.hpp"
#include "cli/reader_gone.hpp"
#include "dialogue/terrain_type.hpp"
#include "mapfile/code_page_text.hpp"
#include "mapformat/map_access.hpp"
#include "mapformat/map_details.hpp"
#include "mapformat/map_tiles.hpp"
#include "mapformat/tile_census.hpp"

namespace pelmora {

namespace {

// The widest DOS name (8.3) and the widest terrain ("Swampland").
constexpr std::size_t DosNameWidth = 12;
constexpr std::size_t TerrainWidth = 9;
// The common widest size (a 128x128 map) and the most player slots (8).
constexpr std::size_t SizeWidth = 7;
constexpr std::size_t PlayersWidth = 1;
// A digit or - for each of the four terrains.
constexpr std::size_t FitsWidth = 4;

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

class Lister {
 public:
  Lister(FileSystem& files, TextOutput& out, TextOutput& err, const ListingOptions& options)
      : files_(files),
        out_(out),
        style_(options.style),
        details_(options.details),
        walk_(files, err, options.recursive, options.style, true) {}

  bool list(const std::vector<std::string>& paths) {
    return walk_.walk(paths, [&](const WalkedPath& walked) { listOne(walked); });
  }

 private:
  // Only ever opened for reading. A file that is no map is a failure, as it
  // is to a change: the listing says what --terrain would take.
  void listOne(const WalkedPath& walked) {
    HostFile file = openWalked(files_, walked, Access::ReadOnly);
    const MapHead head = readMapHead(file);
    const std::string columns =
        details_ ? detailColumns(readMapDetails(file), readMapTiles(file)) : std::string();
    file.close();
    const std::string dosName = walk_.dosNameOf(walked);
    printLine(dosName, terrainName(terrainWordsOf(head).word), columns, walked.path);
    endIfReaderGone(out_);
  }

  // "128x128  8  123-  'Castle wars'  ": what a map says of itself, ? for
  // what its sections do not tell. The description is the map's own text,
  // in code page 437, shown as one shell word, so that nothing it holds can
  // act on the terminal or split the line.
  static std::string detailColumns(const MapDetails& details, const TileReading& tiles) {
    std::string size = "?";
    if (details.size) {
      size = std::to_string(details.size->width) + "x" + std::to_string(details.size->height);
    }
    const std::string players = details.playerSlots ? std::to_string(*details.playerSlots) : "?";
    const std::string description =
        details.description ? quotedText(cp437ToUtf8(*details.description)) : "?";
    return padded(size, SizeWidth) + "  " + padded(players, PlayersWidth) + "  " +
           padded(fitsField(tiles), FitsWidth) + "  " + description + "  ";
  }

  // The terrains whose tile sets hold every code of the map's cells, by
  // their digits in the dialogue's terrain list, - for each that lacks one:
  // "1234", "-23-", "----" for a map using a code that no terrain has.
  static std::string fitsField(const TileReading& tiles) {
    if (!tiles.tiles) return "?";
    const TileCensus census = censusOf(tiles.tiles->cells);
    std::string fits;
    for (TerrainType terrain : AllTerrains) {
      fits += census.fits(terrain) ? static_cast<char>('1' + indexOf(terrain)) : '-';
    }
    return fits;
  }

  // The DOS name is spelled in code page 437; the terminal shows the host's
  // spelling of it, which is what the dialogue's prompt takes.
  void printLine(const std::string& dosName, std::string_view terrain, const std::string& columns,
                 const std::string& path) {
    out_ << cp437ToUtf8(padded(dosName, DosNameWidth)) << "  "
         << padded(std::string(terrain), TerrainWidth) << "  " << columns << style_.name(path)
         << style_.end();
  }

  FileSystem& files_;
  TextOutput& out_;
  RecordStyle style_;
  bool details_;
  MapWalk walk_;
};

}  // namespace

bool listMaps(const std::vector<std::string>& paths, FileSystem& files, TextOutput& out,
              TextOutput& err, const ListingOptions& options) {
  return Lister(files, out, err, options).list(paths);
}

}  // namespace pelmora
