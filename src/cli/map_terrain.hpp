#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/host_file.hpp"
#include "dialogue/terrain_word.hpp"
#include "platform/file_system.hpp"

namespace pelmora {

// Every map file begins with its TYPE section: "TYPE", the length 16 in four
// little-endian bytes, then "WAR2 MAP" and two bytes more; a file that does
// not hold these 18 bytes so is no map. The dialogue knows no such test, but
// a command given a whole folder's worth of paths must not write into a file
// that only happens to be named like a map.
inline constexpr std::size_t MapHeaderLength = 18;

// What a map's terrain bytes hold, read from an open file.
struct MapTerrain {
  TerrainWords words;
  std::array<std::uint8_t, TerrainSpan> bytes;  // from offset 106 on
  std::size_t held;                             // how many of them are in the file
};

// The terrain of an open file, or nothing when it is no map.
std::optional<MapTerrain> readMapTerrain(HostFile& file);

// Whether the path names a regular file, found without opening it: a FIFO
// or a device named like a map could block the command or be acted on.
// A refusal of the system is thrown.
bool isRegularFile(FileSystem& files, const std::string& path);

}  // namespace pelmora
