#pragma once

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

// How many lines the legend of a picture showing every kind that the map
// shows takes: the most that the legend of its scaled picture can.
int legendLines(const Picture& picture, std::string_view drawnAs, int columns);

}  // namespace pelmora
