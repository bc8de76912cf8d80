#include "preview/picture_colour.hpp"

#include <array>

namespace pelmora {

namespace {

using Palette = std::array<Rgb, PixelKinds>;

// The marks look alike in every terrain: the unfit cells in a magenta that
// no terrain has, the gold mines gold, the oil patches near black, the start
// locations red.
constexpr Rgb UnfitColour{255, 0, 255};
constexpr Rgb GoldColour{255, 215, 0};
constexpr Rgb OilColour{28, 20, 36};
constexpr Rgb StartColour{230, 30, 30};
constexpr Rgb NoTileColour{0, 255, 255};

// Light water, deep water, coast, dark coast, ground, dark ground, forest,
// rocks, walls; then the marks.
constexpr Palette palette(Rgb w, Rgb dw, Rgb c, Rgb dc, Rgb g, Rgb dg, Rgb f, Rgb r, Rgb walls) {
  return Palette{w,     dw,           c,           dc,         g,         dg,         f, r,
                 walls, NoTileColour, UnfitColour, GoldColour, OilColour, StartColour};
}

constexpr std::array<Palette, 4> Palettes{
    // Forest: green land, blue water, sandy coast.
    palette({50, 100, 210}, {20, 45, 140}, {200, 180, 110}, {150, 125, 70}, {90, 160, 50},
            {50, 115, 35}, {15, 75, 20}, {125, 115, 105}, {200, 200, 200}),
    // Winter: snow for ground, grey ice for coast.
    palette({70, 110, 180}, {30, 55, 130}, {160, 175, 190}, {120, 135, 150}, {240, 245, 250},
            {195, 210, 225}, {25, 85, 70}, {95, 95, 110}, {175, 140, 95}),
    // Wasteland: red-brown dust, murky water.
    palette({70, 120, 150}, {35, 70, 105}, {210, 175, 120}, {175, 140, 90}, {175, 110, 60},
            {135, 80, 45}, {100, 110, 40}, {85, 65, 55}, {210, 210, 210}),
    // Swampland: olive mud, dark green water.
    palette({55, 105, 90}, {25, 65, 55}, {140, 125, 75}, {105, 90, 55}, {95, 135, 55}, {65, 95, 40},
            {30, 55, 25}, {115, 110, 100}, {190, 190, 190}),
};

// The 16 basic colours, each terrain's kinds on distinct ones.
constexpr std::array<std::array<std::uint8_t, PixelKinds>, 4> BasicPalettes{{
    {12, 4, 11, 3, 10, 2, 6, 8, 7, 14, 13, 15, 0, 9},
    {12, 4, 14, 6, 15, 7, 2, 8, 3, 10, 13, 11, 0, 9},
    {14, 6, 11, 7, 3, 1, 2, 8, 15, 12, 13, 10, 0, 9},
    {6, 4, 3, 1, 10, 2, 8, 7, 15, 14, 13, 11, 5, 9},
}};

// The steps of the 256-colour table's 6 x 6 x 6 cube.
constexpr std::array<int, 6> CubeSteps{0, 95, 135, 175, 215, 255};

std::string number(int value) {
  return std::to_string(value);
}

// The escape that sets the foreground (or background) to the kind's colour.
std::string colourEscape(TerrainType look, Pixel pixel, ColourDepth depth, bool background) {
  switch (depth) {
    case ColourDepth::TrueColour: {
      const Rgb rgb = trueColourOf(look, pixel);
      return std::string("\x1b[") + (background ? "48" : "38") + ";2;" + number(rgb.red) + ";" +
             number(rgb.green) + ";" + number(rgb.blue) + "m";
    }
    case ColourDepth::Indexed256:
      return std::string("\x1b[") + (background ? "48" : "38") + ";5;" +
             number(indexedColourOf(look, pixel)) + "m";
    case ColourDepth::Basic16:
    case ColourDepth::Text:
      break;
  }
  // Only the 24-bit and 256-colour forms come here: the 16 colours are set
  // by the cell, in basicPicture.
  const int basic = basicColourOf(look, pixel);
  return "\x1b[" + number((background ? 40 : 30) + basic % 8) + "m";
}

// The upper half block, U+2580, in UTF-8.
constexpr std::string_view UpperHalf = "\xe2\x96\x80";

}  // namespace

Rgb trueColourOf(TerrainType look, Pixel pixel) {
  return Palettes[indexOf(look)][static_cast<std::size_t>(pixel)];
}

// The nearest colour of the cube that no kind before it in the terrain's
// palette has taken: two kinds close in 24 bits must not fall on one index.
int indexedColourOf(TerrainType look, Pixel pixel) {
  std::array<bool, 216> taken{};
  int chosen = 0;
  for (std::size_t kind = 0; kind <= static_cast<std::size_t>(pixel); ++kind) {
    const Rgb rgb = trueColourOf(look, static_cast<Pixel>(kind));
    int best = -1;
    int bestDistance = 0;
    for (int index = 0; index < 216; ++index) {
      if (taken[static_cast<std::size_t>(index)]) continue;
      const int dr = CubeSteps[index / 36] - rgb.red;
      const int dg = CubeSteps[index / 6 % 6] - rgb.green;
      const int db = CubeSteps[index % 6] - rgb.blue;
      const int distance = dr * dr + dg * dg + db * db;
      if (best < 0 || distance < bestDistance) {
        best = index;
        bestDistance = distance;
      }
    }
    taken[static_cast<std::size_t>(best)] = true;
    chosen = best;
  }
  return 16 + chosen;
}

int basicColourOf(TerrainType look, Pixel pixel) {
  return BasicPalettes[indexOf(look)][static_cast<std::size_t>(pixel)];
}

namespace {

constexpr std::string_view LowerHalf = "\xe2\x96\x84";  // U+2584
constexpr std::string_view FullBlock = "\xe2\x96\x88";  // U+2588

// The Linux console shows the bright colours in front alone: a bright
// background comes out in its dark form. So a cell whose lower pixel is
// bright and upper one dark is drawn with the lower half block, the bright
// colour in front; two pixels of one bright colour make a full block; and
// two different bright ones show one in front and the other's dark form
// behind, the one place where 16 colours lose a difference: a mark in
// front where there is one, so that no mark is lost, else the upper pixel.
bool isMark(Pixel pixel) {
  return pixel >= Pixel::Unfit;
}

std::string basicPicture(const Picture& picture, TerrainType look) {
  std::string out;
  for (int y = 0; y < picture.size.height; y += 2) {
    const bool lower = y + 1 < picture.size.height;
    int shownFront = -1;
    int shownBack = -2;  // -1 stands for the terminal's own background
    for (int x = 0; x < picture.size.width; ++x) {
      const Pixel upper = picture.at(x, y);
      const int up = basicColourOf(look, upper);
      const int down = lower ? basicColourOf(look, picture.at(x, y + 1)) : -1;
      const bool markBelow = lower && isMark(picture.at(x, y + 1)) && !isMark(upper);
      std::string_view glyph = UpperHalf;
      int front = up;
      int back = down;
      if (down >= 8) {
        if (up < 8) {
          glyph = LowerHalf;
          front = down;
          back = up;
        } else if (up == down) {
          glyph = FullBlock;
          back = up - 8;
        } else if (markBelow) {
          glyph = LowerHalf;
          front = down;
          back = up - 8;
        } else {
          back = down - 8;
        }
      }
      if (front != shownFront) {
        out += "\x1b[" + number((front >= 8 ? 90 : 30) + front % 8) + "m";
        shownFront = front;
      }
      if (back != shownBack) {
        out += back < 0 ? std::string("\x1b[49m") : "\x1b[" + number(40 + back) + "m";
        shownBack = back;
      }
      out += glyph;
    }
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace

std::string colourPicture(const Picture& picture, TerrainType look, ColourDepth depth) {
  if (depth == ColourDepth::Basic16) return basicPicture(picture, look);
  std::array<std::string, PixelKinds> upperSets;
  std::array<std::string, PixelKinds> lowerSets;
  for (std::size_t kind = 0; kind < PixelKinds; ++kind) {
    upperSets[kind] = colourEscape(look, static_cast<Pixel>(kind), depth, false);
    lowerSets[kind] = colourEscape(look, static_cast<Pixel>(kind), depth, true);
  }
  // A last row of its own has the terminal's background below it.
  const std::string plainBelow = "\x1b[49m";
  std::string out;
  for (int y = 0; y < picture.size.height; y += 2) {
    const bool lower = y + 1 < picture.size.height;
    const std::string* foreground = nullptr;
    const std::string* background = nullptr;
    for (int x = 0; x < picture.size.width; ++x) {
      const std::string* upperSet = &upperSets[static_cast<std::size_t>(picture.at(x, y))];
      const std::string* lowerSet =
          lower ? &lowerSets[static_cast<std::size_t>(picture.at(x, y + 1))] : &plainBelow;
      if (upperSet != foreground) out += *(foreground = upperSet);
      if (lowerSet != background) out += *(background = lowerSet);
      out += UpperHalf;
    }
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace pelmora
