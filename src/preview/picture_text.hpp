#pragma once

#include <array>
#include <string>
#include <string_view>

#include "preview/map_picture.hpp"

namespace pelmora {

// The printable character that stands for each kind of pixel in a text
// picture.
char textGlyph(Pixel pixel);

// The picture as text, a character a pixel, each line ended by LF.
std::string textPicture(const Picture& picture);

// "~ water  . ground  G gold mine": the kinds the picture shows, in Pixel's
// order, as lines of at most `columns` characters, each ended by LF. The
// unfit mark is named for `drawnAs`, the terrain that lacks those cells.
std::string textLegend(const Picture& picture, std::string_view drawnAs, int columns);

// Which kinds of pixel a picture may show, one flag each.
using PixelKindSet = std::array<bool, PixelKinds>;

// The kinds that a picture of the map can show at any size: the classes of
// its cells, the unfit mark where a cell is unfit, and its marks.
PixelKindSet kindsOfMap(const PictureSource& source);

// How many lines the legend of `kinds` takes: for the kinds of a map, the
// most that the legend of any picture of it can.
int legendLines(const PixelKindSet& kinds, std::string_view drawnAs, int columns);

}  // namespace pelmora
