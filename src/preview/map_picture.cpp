/*
 * Turns a map's tile codes and marks into a small picture of pixel kinds, with no colours yet.
 * fittedSize chooses the dimensions; drawPicture then gives each pixel a block of cells, lets
 * classOfCode vote on its class, and lays the marks over the result. blockStart and the placing of
 * marks round in opposite directions on purpose, so that a mark lands on the pixel whose block
 * holds its cell when the map is scaled down.
 */
#include "preview/map_picture.hpp"

#include <algorithm>
#include <array>

namespace pelmora {

namespace {

constexpr std::array<Pixel, 16> SolidClasses{
    Pixel::NoTile,    Pixel::LightWater,  Pixel::DarkWater,  Pixel::LightCoast,
    Pixel::DarkCoast, Pixel::LightGround, Pixel::DarkGround, Pixel::Forest,
    Pixel::Rocks,     Pixel::Walls,       Pixel::Walls,      Pixel::Walls,
    Pixel::Walls,     Pixel::NoTile,      Pixel::NoTile,     Pixel::NoTile};

// The first class that each boundary (P = 1 to 9) names.
constexpr std::array<Pixel, 10> BoundaryClasses{
    Pixel::NoTile,     Pixel::DarkWater,  Pixel::LightWater, Pixel::DarkCoast, Pixel::Rocks,
    Pixel::LightCoast, Pixel::DarkGround, Pixel::Forest,     Pixel::Walls,     Pixel::Walls};

// Classes and Unfit both rank 0, so any mark replaces them.
int markRank(Pixel pixel) {
  switch (pixel) {
    case Pixel::StartLocation:
      return 3;
    case Pixel::GoldMine:
      return 2;
    case Pixel::OilPatch:
      return 1;
    default:
      return 0;
  }
}

Pixel pixelOf(Mark mark) {
  switch (mark) {
    case Mark::GoldMine:
      return Pixel::GoldMine;
    case Mark::OilPatch:
      return Pixel::OilPatch;
    case Mark::StartLocation:
      break;
  }
  return Pixel::StartLocation;
}

// The first of the `cells` cells covered by pixel `index` of `pixels`:
// rounded up, so that cell c lies in the block of pixel c * pixels / cells,
// which is where a mark on it is drawn.
int blockStart(int index, int cells, int pixels) {
  // With 128 cells on 50 pixels, pixel 1 starts at (128 + 49) / 50 = 3: cell 2 still maps to pixel
  // 0 (100 / 128), cell 3 to pixel 1 (150 / 128).
  return static_cast<int>((std::int64_t{index} * cells + pixels - 1) / pixels);
}

}  // namespace

Pixel classOfCode(TileCode code) {
  if (!anyTerrainHas(code)) return Pixel::NoTile;
  const TileParts parts = partsOf(code);
  if (parts.solid) return SolidClasses[parts.group & 0xF];
  return parts.group < BoundaryClasses.size() ? BoundaryClasses[parts.group] : Pixel::NoTile;
}

PictureSize fittedSize(MapSize map, PictureSize room) {
  const int width = std::max<int>(map.width, 1);
  const int height = std::max<int>(map.height, 1);
  const int roomWidth = std::max(room.width, 1);
  const int roomHeight = std::max(room.height, 1);
  if (width <= roomWidth && height <= roomHeight) return {width, height};
  // The smaller of the two scales, in whole numbers: the side it decides
  // fills its room, and the other keeps the map's proportion.
  if (std::int64_t{width} * roomHeight >= std::int64_t{height} * roomWidth) {
    return {roomWidth, std::max(1, static_cast<int>(std::int64_t{height} * roomWidth / width))};
  }
  return {std::max(1, static_cast<int>(std::int64_t{width} * roomHeight / height)), roomHeight};
}

Picture drawPicture(const PictureSource& source, PictureSize size, int vertical) {
  const MapTiles& tiles = source.tiles;
  const int width = tiles.size.width;
  const int height = tiles.size.height;
  Picture picture{size, std::vector<Pixel>(static_cast<std::size_t>(size.width) * size.height)};
  // The pixels stay zero-initialised here, which is LightWater.
  if (width == 0 || height == 0) return picture;
  const int rows = size.height * vertical;
  for (int y = 0; y < size.height; ++y) {
    // The clamps here and for the columns give each pixel at least one cell, even where the
    // picture has more pixels than the map has cells.
    const int top = std::min(blockStart(y * vertical, height, rows), height - 1);
    const int bottom = std::max(top + 1, blockStart((y + 1) * vertical, height, rows));
    for (int x = 0; x < size.width; ++x) {
      const int left = std::min(blockStart(x, width, size.width), width - 1);
      const int right = std::max(left + 1, blockStart(x + 1, width, size.width));
      std::array<std::uint32_t, CellClasses> counts{};
      bool unfit = false;
      for (int row = top; row < std::min(bottom, height); ++row) {
        for (int column = left; column < std::min(right, width); ++column) {
          const TileCode code = tiles.cells[static_cast<std::size_t>(row) * width + column];
          ++counts[static_cast<std::size_t>(classOfCode(code))];
          // An unfit cell still votes for its class, but a single one overrides the whole vote.
          if (source.drawnAs && !terrainHas(*source.drawnAs, code)) unfit = true;
        }
      }
      // max_element returns the first of equal counts, so 2 Forest cells against 2 Rocks give
      // Forest. The index is the Pixel value itself, as the classes come first in the enum.
      const auto most = std::max_element(counts.begin(), counts.end());
      const Pixel drawn = unfit ? Pixel::Unfit : static_cast<Pixel>(most - counts.begin());
      picture.pixels[static_cast<std::size_t>(y) * size.width + x] = drawn;
    }
  }
  for (const MarkPlace& place : source.marks) {
    if (place.x >= width || place.y >= height) continue;
    const int x = static_cast<int>(std::int64_t{place.x} * size.width / width);
    // With 128 cells, 32 pixels and `vertical` 2 there are 64 rows: y = 5 falls in row 2, so in
    // pixel 1, whose block is cells 4 to 7.
    const int y = static_cast<int>(std::int64_t{place.y} * rows / height) / vertical;
    Pixel& pixel = picture.pixels[static_cast<std::size_t>(y) * size.width + x];
    const Pixel mark = pixelOf(place.mark);
    // Only a higher rank replaces, so the order of the marks does not change the picture.
    if (markRank(mark) > markRank(pixel)) pixel = mark;
  }
  return picture;
}

// Uses the same test as the unfit pixels but counts cells, so one unfit pixel may stand for
// several of them.
std::uint32_t cellsLacking(const MapTiles& tiles, TerrainType terrain) {
  return static_cast<std::uint32_t>(
      std::count_if(tiles.cells.begin(), tiles.cells.end(),
                    [&](TileCode code) { return !terrainHas(terrain, code); }));
}

}  // namespace pelmora
