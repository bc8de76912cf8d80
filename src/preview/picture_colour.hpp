#pragma once

#include <cstdint>
#include <string>

#include "mapformat/terrain_words.hpp"
#include "preview/map_picture.hpp"
#include "preview/preview_room.hpp"

namespace pelmora {

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  bool operator==(const Rgb&) const = default;
};

// The colour of each kind of pixel in a terrain's look, as each depth
// shows it: 24-bit, an index of the 256-colour table's cube, one of the 16
// basic colours (0 to 7, and 8 to 15 their bright forms).
Rgb trueColourOf(TerrainType look, Pixel pixel);
int indexedColourOf(TerrainType look, Pixel pixel);
int basicColourOf(TerrainType look, Pixel pixel);

// The picture in colour, two pixels a character: the upper one the upper
// half block's colour, the lower one the background's (in 16 colours, the
// half block that puts a bright colour in front, as the Linux console
// shows bright colours there alone). Each line ends with
// the colours reset and LF, so that nothing is left set between lines or
// after the picture.
std::string colourPicture(const Picture& picture, TerrainType look, ColourDepth depth);

}  // namespace pelmora
