/*
 * Turns a picture into rows of characters and lists what each character stands for. The numeric
 * value of Pixel is the index into the glyphs, the names and the flags alike. textLegend and
 * legendLines both go through legendOf, so the lines counted are those of the legend built for the
 * same kinds, name and width.
 */
#include "preview/picture_text.hpp"

#include <algorithm>
#include <array>

namespace pelmora {

namespace {

constexpr std::array<char, PixelKinds> Glyphs{'~', '=', ',', ';', '.', ':', 'T',
                                              '^', '#', '?', '!', 'G', 'O', 'S'};

// Keeps the order of Pixel, as Glyphs does, so a new kind needs its entry at the same place in
// both. Pixel::Unfit takes no name from here, because legendOf names the terrain instead.
constexpr std::array<std::string_view, PixelKinds> Names{
    "water", "deep water", "coast",   "dark coast", "ground",    "dark ground", "forest",
    "rocks", "walls",      "no tile", "",           "gold mine", "oil patch",   "start"};

PixelKindSet kindsShown(const Picture& picture) {
  PixelKindSet shown{};
  for (Pixel pixel : picture.pixels) shown[static_cast<std::size_t>(pixel)] = true;
  return shown;
}

std::string legendOf(const PixelKindSet& shown, std::string_view drawnAs, int columns);

}  // namespace

char textGlyph(Pixel pixel) {
  return Glyphs[static_cast<std::size_t>(pixel)];
}

std::string textPicture(const Picture& picture) {
  std::string text;
  // The extra column is for the LF: 4 by 3 pixels take 5 * 3 = 15 characters.
  text.reserve(static_cast<std::size_t>(picture.size.width + 1) * picture.size.height);
  for (int y = 0; y < picture.size.height; ++y) {
    for (int x = 0; x < picture.size.width; ++x) text += textGlyph(picture.at(x, y));
    text += '\n';
  }
  return text;
}

std::string textLegend(const Picture& picture, std::string_view drawnAs, int columns) {
  return legendOf(kindsShown(picture), drawnAs, columns);
}

PixelKindSet kindsOfMap(const PictureSource& source) {
  PixelKindSet kinds{};
  for (TileCode code : source.tiles.cells) {
    kinds[static_cast<std::size_t>(classOfCode(code))] = true;
    if (source.drawnAs && !terrainHas(*source.drawnAs, code)) {
      kinds[static_cast<std::size_t>(Pixel::Unfit)] = true;
    }
  }
  for (const MarkPlace& place : source.marks) {
    const Pixel mark = place.mark == Mark::GoldMine   ? Pixel::GoldMine
                       : place.mark == Mark::OilPatch ? Pixel::OilPatch
                                                      : Pixel::StartLocation;
    kinds[static_cast<std::size_t>(mark)] = true;
  }
  return kinds;
}

int legendLines(const PixelKindSet& kinds, std::string_view drawnAs, int columns) {
  const std::string legend = legendOf(kinds, drawnAs, columns);
  return static_cast<int>(std::count(legend.begin(), legend.end(), '\n'));
}

namespace {

std::string legendOf(const PixelKindSet& shown, std::string_view drawnAs, int columns) {
  std::string legend;
  std::string line;
  for (std::size_t kind = 0; kind < PixelKinds; ++kind) {
    if (!shown[kind]) continue;
    std::string entry(1, Glyphs[kind]);
    entry += ' ';
    if (static_cast<Pixel>(kind) == Pixel::Unfit) {
      entry += "lacked by ";
      entry += drawnAs;
    } else {
      entry += Names[kind];
    }
    // At least 1, since a negative width cast to an unsigned type would become a huge one.
    const std::size_t room = static_cast<std::size_t>(std::max(columns, 1));
    // The 2 is the gap between entries: at 20 columns "~ water" and "= deep water" need 7 + 2 + 12
    // = 21, so the second starts a new line. An entry wider than the room still gets a line to
    // itself.
    if (!line.empty() && line.size() + 2 + entry.size() > room) {
      legend += line + '\n';
      line.clear();
    }
    if (!line.empty()) line += "  ";
    line += entry;
  }
  if (!line.empty()) legend += line + '\n';
  return legend;
}

}  // namespace

}  // namespace pelmora
