/*
 * Draws small maps of known layout and reads the printed picture back to check it. Quadrants makes
 * a map file's bytes, the fixture writes them to a temporary folder and previews them into
 * strings, and textFormOf or colourFormOf splits the output into picture and caption. The tests
 * then look up single characters or pixels by scaling map positions to the picture's size, since a
 * large map is drawn smaller. Both readers expect the output of one map, so the tests with several
 * maps or with failures compare the raw strings instead. The palettes are tested on their own,
 * with no map.
 */
#include "cli/map_preview.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/linux/posix_file_system.hpp"
#include "preview/picture_colour.hpp"
#include "support/string_output.hpp"
#include "support/temp_folder.hpp"
#include "support/tile_map_bytes.hpp"

namespace pelmora {
namespace {

using testing::StringOutput;
using testing::tileMapWithUnits;
using testing::unitRecord;

// The four quadrant codes are told apart by what is drawn for them: in text they must come out as
// ~ . T and ^ in this order, and in colour as four different colours.
constexpr std::uint16_t Water = 0x0010;
constexpr std::uint16_t Ground = 0x0050;
constexpr std::uint16_t Forest = 0x0070;
constexpr std::uint16_t Rocks = 0x0080;
// The other three terrains must have this code: the test that asks for each terrain in turn
// expects marks in Swampland alone.
constexpr std::uint16_t CoastSwampLacks = 0x003a;

// A square map of `side` cells: water top left, ground top right, forest
// bottom left, rocks bottom right; a 2 x 2 block of a coast code that
// Swampland lacks in the ground's far corner; a gold mine in the forest and a
// start location in the rocks.
struct Quadrants {
  explicit Quadrants(int side) : side(side) {}
  int side;
  // The left column of the block; unfitX() + 1 is the map's last column.
  int unfitX() const { return side - 2; }
  int unfitY() const { return 0; }
  // The marks sit off the spots where the tests probe the quadrants. With a side of 32 the mine is
  // at (4, 20) and the start at (20, 20), while the text test probes forest near map cell (8, 28)
  // and rocks near (28, 28).
  int goldX() const { return side / 8; }
  int goldY() const { return side * 5 / 8; }
  int startX() const { return side * 5 / 8; }
  int startY() const { return side * 5 / 8; }

  // Cells go in row by row from the top, so the loop over y has to be the outer one.
  std::string bytes() const {
    std::vector<std::uint16_t> cells;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const bool left = x < side / 2;
        const bool top = y < side / 2;
        std::uint16_t code = top ? (left ? Water : Ground) : (left ? Forest : Rocks);
        // Comes after the quadrant's code is chosen, to overwrite it. It hits x of side - 2 and
        // side - 1 in rows 0 and 1, which are the 4 cells that the captions count.
        if (x >= unfitX() && y < unfitY() + 2) code = CoastSwampLacks;
        cells.push_back(code);
      }
    }
    const auto s = static_cast<std::uint16_t>(side);
    const std::string units = unitRecord(static_cast<std::uint16_t>(goldX()),
                                         static_cast<std::uint16_t>(goldY()), 0x5c, 15) +
                              unitRecord(static_cast<std::uint16_t>(startX()),
                                         static_cast<std::uint16_t>(startY()), 0x5e, 0) +
                              unitRecord(3, 3, 0x02, 0);  // a unit that is no mark
    return tileMapWithUnits(0, s, s, cells, units);
  }
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  // Only text that a line end closes becomes a line. Afterwards `at` stands just past the last
  // line end, so it equals the text's size unless something trails; empty text gives no lines and
  // passes.
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  EXPECT_EQ(at, text.size()) << "the output ends with a line end";
  return lines;
}

// Names a colour terminal but does not set isTerminal, so a test can see that the name alone
// brings no escapes. The room is given as strings, and empty ones must lead to 80 by 25.
OutputTerminal textOutput(const std::string& columns = "", const std::string& lines = "") {
  OutputTerminal output;
  output.term = "xterm-256color";
  output.columns = columns;
  output.lines = lines;
  return output;
}

// Here the room comes as the terminal's own width and height; columns and lines stay unset.
OutputTerminal terminalOf(int width, int height, const std::string& term,
                          const std::string& colorTerm) {
  OutputTerminal output;
  output.isTerminal = true;
  output.width = width;
  output.height = height;
  output.term = term;
  output.colorTerm = colorTerm;
  return output;
}

class Preview : public ::testing::Test {
 protected:
  // Starts with fresh outputs, so that what a test reads comes from the latest call alone even
  // inside a loop. Without `as` the map is drawn in its own terrain.
  bool preview(const std::vector<std::string>& paths, const OutputTerminal& output,
               std::optional<TerrainType> as = std::nullopt) {
    out = StringOutput();
    err = StringOutput();
    return previewMaps(paths, files, out, err, PreviewOptions{{}, false, as, output});
  }

  testing::TempFolder folder;
  PosixFileSystem files;
  StringOutput out;
  StringOutput err;
};

// The text picture's lines, its legend and its caption, apart.
struct TextForm {
  std::vector<std::string> picture;
  std::vector<std::string> legend;
  std::string caption;
  char at(int x, int y) const { return picture[static_cast<std::size_t>(y)][x]; }
  // Needs a picture of at least one line, which is why the test asserts that before it asks for
  // the width.
  int width() const { return static_cast<int>(picture.front().size()); }
  int height() const { return static_cast<int>(picture.size()); }
};

TextForm textFormOf(const std::string& text) {
  std::vector<std::string> lines = linesOf(text);
  TextForm form;
  if (lines.empty()) return form;
  form.caption = lines.back();
  lines.pop_back();
  // A picture line holds no space, and the first line that does begins the legend. From then on
  // each line goes to the legend, even one without a space, so a wrapped legend is not taken for
  // picture.
  for (const std::string& line : lines) {
    (line.find(' ') == std::string::npos && form.legend.empty() ? form.picture : form.legend)
        .push_back(line);
  }
  return form;
}

// The room as it is handed over in strings, and the width and height that the picture must then
// keep to. The colour test leaves the strings empty and passes the numbers through terminalOf.
struct Room {
  std::string columns;
  std::string lines;
  int width;
  int height;
};

TEST_F(Preview, TextFormShowsQuadrantsMarksAndFits) {
  for (const Room& room : {Room{"", "", 80, 25}, Room{"120", "50", 120, 50}}) {
    for (int side : {32, 64, 128, 200}) {
      SCOPED_TRACE("side " + std::to_string(side) + " in " + std::to_string(room.width));
      const Quadrants map(side);
      const std::string path = folder.write("q" + std::to_string(side) + ".pud", map.bytes());
      ASSERT_TRUE(preview({path}, textOutput(room.columns, room.lines)));
      EXPECT_EQ(err.str(), "");
      EXPECT_EQ(out.str().find_first_of("\x1b\r"), std::string::npos);
      const TextForm form = textFormOf(out.str());
      ASSERT_FALSE(form.picture.empty());
      const int w = form.width();
      const int h = form.height();
      // It fits, keeps the square (a character is two pixels high), and is
      // not scaled where the map fits.
      EXPECT_LE(w, room.width);
      // The caption, and the line the cursor stands on after it.
      EXPECT_LE(h + static_cast<int>(form.legend.size()) + 2, room.height);
      EXPECT_LE(std::abs(w - 2 * h), 2);
      // The 4 rows are the caption, the cursor's line and up to two of legend. In 80 by 25 that
      // leaves 21 rows, or 42 map rows, so side 32 must be drawn unscaled and 64 may shrink; in
      // 120 by 50 the bound is 92 and 64 must stay whole too.
      if (side <= room.width && side <= 2 * (room.height - 4)) {
        EXPECT_EQ(w, side);
      }
      for (const std::string& line : linesOf(out.str())) {
        EXPECT_LE(static_cast<int>(line.size()), room.width) << line;
        // Printable ASCII only, which also makes the byte count above the number of columns. A
        // byte over 0x7f fails whether char is signed or not.
        for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << line;
      }
      EXPECT_EQ(form.at(w / 4, h / 4), '~');
      // Three eighths down is still in the top half but well below the coast block in the corner.
      EXPECT_EQ(form.at(w * 3 / 4, h * 3 / 8), '.');
      EXPECT_EQ(form.at(w / 4, h * 7 / 8), 'T');
      EXPECT_EQ(form.at(w * 7 / 8, h * 7 / 8), '^');
      EXPECT_EQ(form.at(map.goldX() * w / side, map.goldY() * h / side), 'G');
      EXPECT_EQ(form.at(map.startX() * w / side, map.startY() * h / side), 'S');
      const std::string all = out.str();
      EXPECT_EQ(std::count(all.begin(), all.end(), 'G'), 2) << "the mark and its legend";
      EXPECT_EQ(all.find('!'), std::string::npos) << "no cell is marked in the map's own look";
      EXPECT_EQ(form.caption,
                path + "  Forest  " + std::to_string(side) + "x" + std::to_string(side));
      EXPECT_NE(form.legend.front().find("~ water"), std::string::npos);
      EXPECT_NE(form.legend.back().find("S start"), std::string::npos);
    }
  }
}

TEST_F(Preview, UnfitCellsAreMarkedOnlyInATerrainThatLacksThem) {
  const Quadrants map(64);
  const std::string path = folder.write("q.pud", map.bytes());
  for (TerrainType as : AllTerrains) {
    SCOPED_TRACE(static_cast<int>(as));
    ASSERT_TRUE(preview({path}, textOutput(), as));
    const TextForm form = textFormOf(out.str());
    const bool lacks = as == TerrainType::Swampland;
    std::set<std::pair<int, int>> marked;
    for (int y = 0; y < form.height(); ++y) {
      for (int x = 0; x < form.width(); ++x) {
        if (form.at(x, y) == '!') marked.insert({x, y});
      }
    }
    // Map rows 0 and 1 both scale to picture row 0, so the four cells show as at most two
    // characters. With a picture 42 wide, columns 62 and 63 become 40 and 41; a set also copes
    // with both falling on one column.
    const std::set<std::pair<int, int>> expected{{map.unfitX() * form.width() / 64, 0},
                                                 {(map.unfitX() + 1) * form.width() / 64, 0}};
    EXPECT_EQ(marked, (lacks ? expected : std::set<std::pair<int, int>>{}));
    const std::string name = std::string(lacks ? "Swampland" : "");
    if (lacks) {
      EXPECT_TRUE(form.caption.ends_with("  Forest as Swampland  64x64  4 cells Swampland lacks"))
          << form.caption;
      // The entry may stand on either line of a legend that wraps, so the first and last are
      // searched together.
      const std::string legend = form.legend.front() + " " + form.legend.back();
      EXPECT_NE(legend.find("! lacked by Swampland"), std::string::npos) << legend;
    } else {
      // A terrain that is asked for gets its count even when it is 0, and even when it is the
      // map's own; without the request the caption has no count.
      EXPECT_TRUE(form.caption.ends_with("  0 cells " +
                                         std::string(as == TerrainType::Forest   ? "Forest"
                                                     : as == TerrainType::Winter ? "Winter"
                                                                                 : "Wasteland") +
                                         " lacks"))
          << form.caption;
    }
  }
}

// The colour picture read back: the colour escapes of each half block.
struct ColourForm {
  std::vector<std::vector<std::string>> pixels;  // rows of the escapes that set each pixel
  std::string caption;
  std::string at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
  }
};

// Each printed line gives two rows of pixels. Colours are kept as text without the part that says
// front or back, so the same colour compares equal in either place. Each escape must set one
// colour only, and the text needs at least a caption line.
ColourForm colourFormOf(const std::string& text) {
  ColourForm form;
  std::vector<std::string> lines = linesOf(text);
  form.caption = lines.back();
  lines.pop_back();
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.ends_with("\x1b[0m")) << "colours reset at the end of each line";
    std::string fg;
    std::string bg;
    std::vector<std::string> upper;
    std::vector<std::string> lower;
    for (std::size_t at = 0; at < line.size();) {
      if (line[at] == '\x1b') {
        const std::size_t end = line.find('m', at);
        const std::string escape = line.substr(at + 2, end - at - 2);
        if (escape.starts_with("38;") ||
            (escape.size() == 2 && (escape[0] == '3' || escape[0] == '9'))) {
          // In 16 colours 32 becomes 2, as 42 does for the background, and a bright 92 becomes 62,
          // as 102 would.
          fg =
              escape.starts_with("38;") ? escape.substr(3) : std::to_string(std::stoi(escape) - 30);
        } else if (escape != "0") {
          bg = escape.starts_with("48;") ? escape.substr(3)
               : escape == "49"          ? ""
                                         : std::to_string(std::stoi(escape) - 40);
        }
        at = end + 1;
      } else {
        // The upper half block has the upper pixel in front; the lower one
        // (16 colours) the lower pixel; a full block both.
        const std::string glyph = line.substr(at, 3);
        if (glyph == "\xe2\x96\x84") {
          upper.push_back(bg);
          lower.push_back(fg);
        } else {
          EXPECT_TRUE(glyph == "\xe2\x96\x80" || glyph == "\xe2\x96\x88");
          upper.push_back(fg);
          lower.push_back(glyph == "\xe2\x96\x88" ? fg : bg);
        }
        at += 3;
      }
    }
    form.pixels.push_back(upper);
    // A picture with an odd number of pixel rows has nothing under its last one: the background is
    // the default, read as an empty string, and no row is added. So 33 pixel rows come from 17
    // lines.
    if (!lower.empty() && !lower.front().empty()) form.pixels.push_back(lower);
  }
  return form;
}

struct Depth {
  const char* term;
  const char* colorTerm;
  const char* prefix;  // how the colour escapes begin
};

TEST_F(Preview, ColourFormShowsQuadrantsMarksAndFits) {
  for (const Depth& depth : {Depth{"xterm-256color", "truecolor", "38;2;"},
                             Depth{"xterm-256color", "", "38;5;"}, Depth{"linux", "", ""}}) {
    for (const Room& room : {Room{"", "", 80, 25}, Room{"", "", 132, 43}}) {
      for (int side : {32, 64, 128, 200}) {
        SCOPED_TRACE(std::string(depth.term) + depth.colorTerm + " side " + std::to_string(side) +
                     " in " + std::to_string(room.width));
        const Quadrants map(side);
        const std::string path = folder.write("q.pud", map.bytes());
        ASSERT_TRUE(preview({path},
                            terminalOf(room.width, room.height, depth.term, depth.colorTerm),
                            TerrainType::Swampland));
        if (*depth.prefix) {
          EXPECT_NE(out.str().find(depth.prefix), std::string::npos);
        }
        if (!*depth.prefix) {
          EXPECT_EQ(out.str().find("38;"), std::string::npos);
          // The Linux console shows no bright background: none is asked of it.
          EXPECT_EQ(out.str().find("\x1b[10"), std::string::npos);
        }
        const ColourForm form = colourFormOf(out.str());
        const int h = static_cast<int>(form.pixels.size());
        const int w = static_cast<int>(form.pixels.front().size());
        EXPECT_LE(w, room.width);
        // Two pixel rows to a line, rounded up, then the caption and the cursor's line.
        EXPECT_LE((h + 1) / 2 + 2, room.height);
        // Half blocks make the pixels about square, so width and height match directly, without
        // the factor of 2 in the text form.
        EXPECT_LE(std::abs(w - h), 1);
        if (side <= room.width && side <= 2 * (room.height - 2)) {
          EXPECT_EQ(w, side);
        }
        // The set has four members only if no two of the probed colours are equal.
        const std::set<std::string> quadrants{form.at(w / 4, h / 4), form.at(w * 3 / 4, h * 3 / 8),
                                              form.at(w / 4, h * 3 / 4),
                                              form.at(w * 3 / 4, h * 7 / 8)};
        EXPECT_EQ(quadrants.size(), 4u) << "four distinct colours";
        const std::string gold = form.at(map.goldX() * w / side, map.goldY() * h / side);
        const std::string start = form.at(map.startX() * w / side, map.startY() * h / side);
        const std::string unfit = form.at(map.unfitX() * w / side, 0);
        for (const std::string& mark : {gold, start, unfit}) {
          EXPECT_EQ(quadrants.count(mark), 0u) << mark;
        }
        EXPECT_NE(gold, start);
        EXPECT_NE(gold, unfit);
        EXPECT_EQ(form.caption, path + "  Forest as Swampland  " + std::to_string(side) + "x" +
                                    std::to_string(side) + "  4 cells Swampland lacks");
      }
    }
  }
}

// Every kind of pixel has a colour of its own in each terrain, at each depth.
TEST(PreviewPalettes, EveryKindIsDistinctInEveryTerrainAndDepth) {
  for (TerrainType look : AllTerrains) {
    std::set<std::tuple<int, int, int>> rgb;
    std::set<int> indexed;
    std::set<int> basic;
    // A set as large as the number of kinds means that no two share a colour. A new kind therefore
    // needs a colour of its own in all three depths and every terrain.
    for (std::size_t kind = 0; kind < PixelKinds; ++kind) {
      const Pixel pixel = static_cast<Pixel>(kind);
      const Rgb colour = trueColourOf(look, pixel);
      rgb.insert({colour.red, colour.green, colour.blue});
      indexed.insert(indexedColourOf(look, pixel));
      basic.insert(basicColourOf(look, pixel));
    }
    EXPECT_EQ(rgb.size(), PixelKinds);
    EXPECT_EQ(indexed.size(), PixelKinds) << static_cast<int>(look);
    EXPECT_EQ(basic.size(), PixelKinds) << static_cast<int>(look);
  }
  // The looks differ where the terrains do: ground and water.
  std::set<std::tuple<int, int, int>> grounds;
  for (TerrainType look : AllTerrains) {
    const Rgb ground = trueColourOf(look, Pixel::LightGround);
    grounds.insert({ground.red, ground.green, ground.blue});
  }
  EXPECT_EQ(grounds.size(), 4u);
}

TEST_F(Preview, ManyMapsOneAfterAnotherAndANonMapFails) {
  const std::string a = folder.write("a.pud", Quadrants(32).bytes());
  const std::string b = folder.write("b.pud", Quadrants(64).bytes());
  const std::string notMap = folder.write("c.pud", "no map at all");
  // The failure in the middle makes the whole call return false, yet the map after it is still
  // drawn and the error goes to err alone.
  EXPECT_FALSE(preview({a, notMap, b}, textOutput()));
  EXPECT_EQ(err.str(), "pelmora: " + notMap + ": not a map file\n");
  const std::string all = out.str();
  EXPECT_NE(all.find(a + "  Forest  32x32\n"), std::string::npos);
  EXPECT_TRUE(all.ends_with(b + "  Forest  64x64\n"));
  EXPECT_EQ(all.find("c.pud"), std::string::npos);
}

TEST_F(Preview, AMapWithoutCellsIsNamedWithItsTrouble) {
  const std::string path = folder.write("d.pud", testing::mapStart(0) + testing::dimensions(2, 2));
  EXPECT_FALSE(preview({path}, textOutput()));
  EXPECT_EQ(err.str(), "pelmora: " + path + ": no MTXM section that gives the map's cells\n");
  EXPECT_EQ(out.str(), "");
  // Unlike the map above, this one gets as far as its size: a width of 0 with a height of 64 is
  // enough to leave nothing to draw.
  const std::string empty = folder.write("e.pud", testing::tileMap(0, 0, 64, {}));
  EXPECT_FALSE(preview({empty}, textOutput()));
  EXPECT_EQ(err.str(), "pelmora: " + empty + ": no cells to draw: DIM gives a size of 0\n");
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace pelmora
