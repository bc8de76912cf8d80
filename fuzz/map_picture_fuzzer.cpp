// Any bytes as a map file, read for its picture: its cells and the marks of
// its UNIT section, then drawn at a size of the input's choosing.
//
// The reads stay bounded and never go to a negative place or past 2 GiB.
// The marks are those that a plain reading of the first UNIT section finds,
// whole, within the map; the picture has the size it was fitted to, fits its
// room, and comes out as printable text and as colour that ends every line
// with the colours reset.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "mapformat/map_sections.hpp"
#include "mapformat/map_tiles.hpp"
#include "preview/map_marks.hpp"
#include "preview/map_picture.hpp"
#include "preview/picture_colour.hpp"
#include "preview/picture_text.hpp"
#include "support/bytes_reader.hpp"

namespace {

using namespace pelmora;
using fuzzing::numberAt;

// The first UNIT section's header, by the plain walk over the whole file.
std::optional<std::size_t> plainUnits(std::string_view bytes) {
  std::size_t offset = 0;
  for (int walked = 0; walked < MaxSectionsWalked && offset + 8 <= bytes.size(); ++walked) {
    if (bytes.substr(offset, 4) == "UNIT") return offset;
    const std::uint64_t next = offset + 8 + std::uint64_t{numberAt(bytes, offset + 4, 4)};
    if (next > bytes.size()) break;
    offset = static_cast<std::size_t>(next);
  }
  return std::nullopt;
}

std::vector<MarkPlace> plainMarks(std::string_view bytes, MapSize size) {
  std::vector<MarkPlace> marks;
  const std::optional<std::size_t> units = plainUnits(bytes);
  if (!units) return marks;
  const std::uint64_t length = numberAt(bytes, *units + 4, 4);
  if (*units + 8 + length > bytes.size()) return marks;
  const std::uint64_t records = std::min<std::uint64_t>(length / 8, MaxUnitsRead);
  for (std::uint64_t i = 0; i < records; ++i) {
    const std::size_t at = *units + 8 + static_cast<std::size_t>(i) * 8;
    const auto x = static_cast<std::uint16_t>(numberAt(bytes, at, 2));
    const auto y = static_cast<std::uint16_t>(numberAt(bytes, at + 2, 2));
    const auto type = static_cast<std::uint8_t>(bytes[at + 4]);
    if (type < 0x5c || type > 0x5f || x >= size.width || y >= size.height) continue;
    const Mark mark = type == 0x5c   ? Mark::GoldMine
                      : type == 0x5d ? Mark::OilPatch
                                     : Mark::StartLocation;
    marks.push_back({x, y, mark});
  }
  return marks;
}

void checkPicture(const Picture& picture, PictureSize size) {
  FUZZ_CHECK(picture.size == size);
  FUZZ_CHECK(picture.pixels.size() == static_cast<std::size_t>(size.width) * size.height);
  for (Pixel pixel : picture.pixels) FUZZ_CHECK(static_cast<std::size_t>(pixel) < PixelKinds);
  const std::string text = textPicture(picture) + textLegend(picture, "Swampland", 80);
  for (char c : text) FUZZ_CHECK(c == '\n' || (c >= 0x20 && c < 0x7f));
  for (ColourDepth depth : {ColourDepth::Indexed256, ColourDepth::Basic16}) {
    const std::string colour = colourPicture(picture, TerrainType::Winter, depth);
    std::size_t lines = 0;
    for (std::size_t at = 0, end; (end = colour.find('\n', at)) != std::string::npos;
         at = end + 1) {
      FUZZ_CHECK(std::string_view(colour).substr(at, end - at).ends_with("\x1b[0m"));
      ++lines;
    }
    FUZZ_CHECK(lines == static_cast<std::size_t>(size.height + 1) / 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the room; the rest is the file.
  const PictureSize room{1 + data[0] % 120, 1 + data[1] % 60};
  const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  testing::BytesReader reader(bytes);
  const TileReading read = readMapTiles(reader);
  if (!read.tiles) return 0;
  const MapTiles& tiles = *read.tiles;

  testing::BytesReader unitReader(bytes);
  const std::vector<MarkPlace> marks = readMapMarks(unitReader, tiles.size);
  FUZZ_CHECK(unitReader.reads <= 1 + MaxSectionsWalked + 2 + static_cast<int>(MaxUnitsRead / 256));
  FUZZ_CHECK(!unitReader.negativeOffset);
  FUZZ_CHECK(unitReader.farthest < std::int64_t{1} << 31);
  FUZZ_CHECK(marks == plainMarks(bytes, tiles.size));

  const PictureSize fitted = fittedSize(tiles.size, room);
  FUZZ_CHECK(fitted.width >= 1 && fitted.height >= 1);
  FUZZ_CHECK(fitted.width <= std::max<int>(tiles.size.width, 1));
  FUZZ_CHECK(fitted.height <= std::max<int>(tiles.size.height, 1));
  FUZZ_CHECK(fitted.width <= room.width && fitted.height <= room.height);
  for (std::optional<TerrainType> as :
       {std::optional<TerrainType>(), std::optional<TerrainType>(TerrainType::Swampland)}) {
    const PictureSource source{tiles, marks, as};
    checkPicture(drawPicture(source, fitted), fitted);
    const PictureSize text{fitted.width, (fitted.height + 1) / 2};
    checkPicture(drawPicture(source, text, 2), text);
  }
  return 0;
}
