#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "mapformat/map_reader.hpp"
#include "mapformat/map_sections.hpp"

namespace pelmora {

struct MapSize {
  std::uint16_t width;
  std::uint16_t height;
  bool operator==(const MapSize&) const = default;
};

// What a map says of itself, for choosing among maps. Each detail is
// nothing where its section is missing or damaged.
struct MapDetails {
  std::optional<MapSize> size;     // from DIM, in tiles
  std::optional<int> playerSlots;  // from OWNR: the slots that people can take
  // The DESC text up to its first NUL, as the map's bytes: code page 437,
  // and holding whatever its maker put there, control bytes included. It
  // is left to the caller to spell it for its output and to show it safely.
  std::optional<std::string> description;
};

// Walks the section headers from the start of the file and reads the data
// of the first DIM, OWNR and DESC sections, and nothing else. The walk
// stops at the end of the file, at a header or a section that the file cuts
// short, and after MaxSectionsWalked headers, so that a damaged or hostile
// file costs a few reads at most. Only the reads of `map` can fail.
MapDetails readMapDetails(MapReader& map);

}  // namespace pelmora
