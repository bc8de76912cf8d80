#include "cli/map_preview.hpp"

#include "cli/host_file.hpp"
#include "cli/map_walk.hpp"
#include "cli/path_failure.hpp"
#include "dialogue/terrain_type.hpp"
#include "mapformat/map_access.hpp"
#include "mapformat/map_tiles.hpp"
#include "preview/map_marks.hpp"
#include "preview/map_picture.hpp"
#include "preview/picture_colour.hpp"
#include "preview/picture_text.hpp"
#include "preview/preview_room.hpp"

namespace pelmora {

namespace {

// Why a map gives no picture, in the words of its error line.
const char* troubleReason(TileTrouble trouble) {
  switch (trouble) {
    case TileTrouble::NoSize:
      return "no DIM section that gives the map's size";
    case TileTrouble::NoCells:
      return "no MTXM section that gives the map's cells";
    case TileTrouble::PastEnd:
      return "damaged section table: a length runs past the end of the file";
    case TileTrouble::Disagree:
      return "damaged section table: DIM and MTXM disagree";
    case TileTrouble::TooLarge:
      return "more cells than any map has";
    case TileTrouble::None:
      break;
  }
  return "no cells";
}

std::string cellCount(std::uint32_t count) {
  return std::to_string(count) + (count == 1 ? " cell" : " cells");
}

class Previewer {
 public:
  Previewer(FileSystem& files, TextOutput& out, TextOutput& err, const PreviewOptions& options)
      : files_(files),
        out_(out),
        options_(options),
        room_(previewRoomOf(options.output)),
        walk_(files, err, options.recursive, options.style, false) {}

  bool preview(const std::vector<std::string>& paths) {
    return walk_.walk(paths, [&](const WalkedPath& walked) { previewOne(walked); });
  }

 private:
  // Opened for reading alone; the picture is written once the map is read
  // whole, so that a map that fails midway gets its failure line alone.
  void previewOne(const WalkedPath& walked) {
    HostFile file = openWalked(files_, walked, Access::ReadOnly);
    const TerrainWords words = terrainWordsOf(readMapHead(file));
    const TileReading reading = readMapTiles(file);
    if (!reading.tiles) throw PathFailure(troubleReason(reading.trouble));
    const MapTiles& tiles = *reading.tiles;
    if (tiles.cells.empty()) throw PathFailure("no cells to draw: DIM gives a size of 0");
    const std::vector<MarkPlace> marks = readMapMarks(file, tiles.size);
    file.close();

    const std::optional<TerrainType> own = terrainOfWord(words.word);
    const TerrainType look = options_.drawnAs.value_or(own.value_or(TerrainType::Forest));
    const PictureSource source{tiles, marks, options_.drawnAs};
    out_ << (room_.depth == ColourDepth::Text ? textForm(source, look) : colourForm(source, look))
         << caption(walked.path, words, tiles) << '\n';
  }

  // The lines left for the picture: all but the caption's and the one the
  // cursor stands on after it, so that the whole picture stays in sight.
  int pictureLines(int legend) const { return std::max(1, room_.lines - 2 - legend); }

  std::string colourForm(const PictureSource& source, TerrainType look) const {
    const PictureSize size = fittedSize(source.tiles.size, {room_.columns, 2 * pictureLines(0)});
    return colourPicture(drawPicture(source, size), look, room_.depth);
  }

  // A character a place, each standing for two pixels' height of the map,
  // with the legend below: the room for the legend is what the whole map's
  // kinds need, which no scaled picture of it exceeds.
  std::string textForm(const PictureSource& source, TerrainType look) const {
    const std::string_view lookName = terrainName(static_cast<std::int16_t>(look));
    const MapSize map = source.tiles.size;
    const int legend = legendLines(kindsOfMap(source), lookName, room_.columns);
    const PictureSize pixels = fittedSize(map, {room_.columns, 2 * pictureLines(legend)});
    const Picture picture = drawPicture(source, {pixels.width, (pixels.height + 1) / 2}, 2);
    return textPicture(picture) + textLegend(picture, lookName, room_.columns);
  }

  std::string caption(const std::string& path, const TerrainWords& words,
                      const MapTiles& tiles) const {
    std::string line = options_.style.name(path) + "  " + std::string(terrainName(words.word));
    if (options_.drawnAs) {
      line += " as ";
      line += terrainName(static_cast<std::int16_t>(*options_.drawnAs));
    }
    line += "  " + std::to_string(tiles.size.width) + "x" + std::to_string(tiles.size.height);
    if (options_.drawnAs) {
      line += "  " + cellCount(cellsLacking(tiles, *options_.drawnAs)) + " " +
              std::string(terrainName(static_cast<std::int16_t>(*options_.drawnAs))) + " lacks";
    }
    return line;
  }

  FileSystem& files_;
  TextOutput& out_;
  const PreviewOptions& options_;
  PreviewRoom room_;
  MapWalk walk_;
};

}  // namespace

bool previewMaps(const std::vector<std::string>& paths, FileSystem& files, TextOutput& out,
                 TextOutput& err, const PreviewOptions& options) {
  return Previewer(files, out, err, options).preview(paths);
}

}  // namespace pelmora
