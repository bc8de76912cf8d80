#include "mapformat/map_details.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace pelmora {

namespace {

constexpr std::size_t HeaderLength = 8;

// The maps that players share have their DESC, OWNR and DIM sections
// among the first few, within the first 130 bytes or so: one read of this
// many at the start finds them all.
constexpr std::size_t WindowLength = 256;

// The farthest a header may stand. The map format's lengths are 32 bits
// each, so that a few huge ones reach past what any reader's positions
// take; no map comes near 2 GiB.
constexpr std::int64_t FarthestOffset = 0x7FFFFFFF;

// A map's player slots are the sides that people can take, owner 5 in
// the map format, among the first 8 bytes of OWNR; the 8 after those are
// the neutral and extra sides that no player plays. The maps named for
// their player count (3, 4 or 8) have exactly that many owner 5 slots, all
// others being 3, nobody; the computer's sides (1 and 4) and the sides
// waiting to be rescued (6 and 7) are the map's own, no slot for a player.
constexpr std::uint8_t PersonOwner = 5;
constexpr std::size_t PlayerCount = 8;

// The file from its start, with its first bytes read once: a walk through
// an ordinary map reads nothing else, and one through a file shorter than
// the window knows its end without asking again.
class WindowedFile {
 public:
  explicit WindowedFile(MapReader& reader) : reader_(reader) {
    held_ = reader_.readAt(0, window_.data(), window_.size());
  }

  // Whether the file holds all of the `count` bytes at `offset`; if so,
  // they are copied into `into`.
  bool read(std::int64_t offset, std::uint8_t* into, std::size_t count) {
    const std::int64_t end = offset + static_cast<std::int64_t>(count);
    if (end <= static_cast<std::int64_t>(held_)) {
      std::copy_n(window_.begin() + offset, count, into);
      return true;
    }
    if (held_ < window_.size() || offset > FarthestOffset) return false;
    return reader_.readAt(offset, into, count) == count;
  }

 private:
  MapReader& reader_;
  std::array<std::uint8_t, WindowLength> window_{};
  std::size_t held_ = 0;
};

std::uint32_t lengthAt(const std::uint8_t* b) {
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::uint16_t numberAt(const std::uint8_t* b) {
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

struct Place {
  std::int64_t data;
  std::uint32_t length;
};

// Where the first section of each name that the details come from stands.
// A later section of the same name is no second opinion: the first decides,
// even when it is damaged.
struct Places {
  std::optional<Place> dimensions;
  std::optional<Place> owners;
  std::optional<Place> description;

  bool complete() const { return dimensions && owners && description; }
  void note(std::string_view name, Place place) {
    std::optional<Place>* slot = name == "DIM "   ? &dimensions
                                 : name == "OWNR" ? &owners
                                 : name == "DESC" ? &description
                                                  : nullptr;
    if (slot && !*slot) *slot = place;
  }
};

// A zero-length section still moves the walk on by its header, and the
// count of headers bounds the walk whatever the lengths are.
Places walkSections(WindowedFile& file) {
  Places places;
  std::int64_t offset = 0;
  for (int walked = 0; walked < MaxSectionsWalked && !places.complete(); ++walked) {
    std::array<std::uint8_t, HeaderLength> header;
    if (!file.read(offset, header.data(), header.size())) break;
    const Place place{offset + static_cast<std::int64_t>(HeaderLength), lengthAt(&header[4])};
    places.note(std::string_view(reinterpret_cast<const char*>(header.data()), 4), place);
    offset = place.data + place.length;
  }
  return places;
}

// The data of a section that has exactly the length the map format gives
// it and that the file holds whole; nothing for any other.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> dataOf(WindowedFile& file,
                                                  const std::optional<Place>& place) {
  std::array<std::uint8_t, N> data;
  if (!place || place->length != N || !file.read(place->data, data.data(), N)) return std::nullopt;
  return data;
}

std::optional<MapSize> sizeFrom(WindowedFile& file, const std::optional<Place>& place) {
  const auto data = dataOf<4>(file, place);
  if (!data) return std::nullopt;
  return MapSize{numberAt(&(*data)[0]), numberAt(&(*data)[2])};
}

std::optional<int> playerSlotsFrom(WindowedFile& file, const std::optional<Place>& place) {
  const auto data = dataOf<16>(file, place);
  if (!data) return std::nullopt;
  return static_cast<int>(std::count(data->begin(), data->begin() + PlayerCount, PersonOwner));
}

std::optional<std::string> descriptionFrom(WindowedFile& file, const std::optional<Place>& place) {
  const auto data = dataOf<32>(file, place);
  if (!data) return std::nullopt;
  const auto end = std::find(data->begin(), data->end(), std::uint8_t{0});
  return std::string(data->begin(), end);
}

}  // namespace

MapDetails readMapDetails(MapReader& map) {
  WindowedFile file(map);
  const Places places = walkSections(file);
  return MapDetails{sizeFrom(file, places.dimensions), playerSlotsFrom(file, places.owners),
                    descriptionFrom(file, places.description)};
}

}  // namespace pelmora
