#include "mapformat/map_details.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "mapformat/little_endian.hpp"
#include "mapformat/map_sections.hpp"

namespace pelmora {

namespace {

// A map's player slots are the sides that people can take, owner 5 in
// the map format, among the first 8 bytes of OWNR; the 8 after those are
// the neutral and extra sides that no player plays. The maps named for
// their player count (3, 4 or 8) have exactly that many owner 5 slots, all
// others being 3, nobody; the computer's sides (1 and 4) and the sides
// waiting to be rescued (6 and 7) are the map's own, no slot for a player.
constexpr std::uint8_t PersonOwner = 5;
constexpr std::size_t PlayerCount = 8;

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
  void note(const Section& section) {
    std::optional<Place>* slot = section.named("DIM ")   ? &dimensions
                                 : section.named("OWNR") ? &owners
                                 : section.named("DESC") ? &description
                                                         : nullptr;
    if (slot && !*slot) *slot = Place{section.data, section.header.length};
  }
};

Places walkSections(SectionWalk& walk) {
  Places places;
  while (!places.complete()) {
    const std::optional<Section> section = walk.next();
    if (!section) break;
    places.note(*section);
  }
  return places;
}

// The data of a section that has exactly the length the map format gives
// it and that the file holds whole; nothing for any other.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> dataOf(SectionWalk& file,
                                                  const std::optional<Place>& place) {
  std::array<std::uint8_t, N> data;
  if (!place || place->length != N || !file.read(place->data, data.data(), N)) return std::nullopt;
  return data;
}

std::optional<MapSize> sizeFrom(SectionWalk& file, const std::optional<Place>& place) {
  const auto data = dataOf<4>(file, place);
  if (!data) return std::nullopt;
  return MapSize{wordAt(&(*data)[0]), wordAt(&(*data)[2])};
}

std::optional<int> playerSlotsFrom(SectionWalk& file, const std::optional<Place>& place) {
  const auto data = dataOf<16>(file, place);
  if (!data) return std::nullopt;
  return static_cast<int>(std::count(data->begin(), data->begin() + PlayerCount, PersonOwner));
}

std::optional<std::string> descriptionFrom(SectionWalk& file, const std::optional<Place>& place) {
  const auto data = dataOf<32>(file, place);
  if (!data) return std::nullopt;
  const auto end = std::find(data->begin(), data->end(), std::uint8_t{0});
  return std::string(data->begin(), end);
}

}  // namespace

MapDetails readMapDetails(MapReader& map) {
  SectionWalk file(map);
  const Places places = walkSections(file);
  return MapDetails{sizeFrom(file, places.dimensions), playerSlotsFrom(file, places.owners),
                    descriptionFrom(file, places.description)};
}

}  // namespace pelmora
