#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mapformat/map_tiles.hpp"
#include "mapformat/terrain_words.hpp"
#include "preview/map_marks.hpp"

namespace pelmora {

// What one pixel of a map's picture shows: the class of the cells under it,
// or a mark, which stands above any class. The marks come last, from Unfit
// on.
enum class Pixel : std::uint8_t {
  LightWater,
  DarkWater,
  LightCoast,
  DarkCoast,
  LightGround,
  DarkGround,
  Forest,
  Rocks,
  Walls,
  NoTile,  // a code that no terrain has
  Unfit,   // a cell whose code the terrain drawn lacks
  GoldMine,
  OilPatch,
  StartLocation,
};

inline constexpr std::size_t PixelKinds = 14;
// The classes alone, which a majority of cells decides among.
inline constexpr std::size_t CellClasses = 10;

// The class a cell's code shows. A boundary tile, the meeting of two
// classes, shows the first of the two its code names (the water of dark
// water and water, the rocks of rocks and coast, the forest of forest and
// ground): the feature that the boundary outlines.
Pixel classOfCode(TileCode code);

struct PictureSize {
  int width;
  int height;
  bool operator==(const PictureSize&) const = default;
};

// The most pixels of a map that fit in `room`, its proportions kept: the
// map's own size where it fits, or else the size scaled down by the one
// factor that fits both ways. Never smaller than 1 x 1.
PictureSize fittedSize(MapSize map, PictureSize room);

struct Picture {
  PictureSize size;
  std::vector<Pixel> pixels;  // width x height, row by row
  Pixel at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * size.width + static_cast<std::size_t>(x)];
  }
};

// What a picture is drawn from.
struct PictureSource {
  const MapTiles& tiles;
  std::span<const MarkPlace> marks;
  // The terrain the map is drawn as, whose lacking cells are marked; none
  // for the map's own look, with no cell marked.
  std::optional<TerrainType> drawnAs;
};

// The map drawn at `size` pixels. Each pixel stands for the block of cells
// it covers, and takes the class that covers most of them (the first class
// in Pixel's order on a tie, so that the same map always comes out the
// same). A pixel shows a mark where a mark stands in its block (a start
// location first, then a gold mine, then an oil patch), and otherwise the
// unfit mark where any cell of its block is unfit: a scaled picture must
// not lose the few cells that a change would leave without a picture.
// `vertical` cells of the map make one pixel's height for each one of its
// width: 2 for a text picture, whose characters stand for two pixels each.
Picture drawPicture(const PictureSource& source, PictureSize size, int vertical = 1);

// How many of the map's cells the terrain lacks.
std::uint32_t cellsLacking(const MapTiles& tiles, TerrainType terrain);

}  // namespace pelmora
