/*
 * Tells a map from other files by its first bytes before reading its terrain words, and tells
 * regular files from other entries by their status alone.
 */
#include "cli/map_terrain.hpp"

#include <string_view>

#include "cli/path_failure.hpp"

namespace pelmora {

namespace {

// "TYPE", its length 16 as four little-endian bytes, then "WAR2 MAP".
constexpr std::string_view MapHeader("TYPE\x10\x00\x00\x00WAR2 MAP", 16);

}  // namespace

std::optional<MapTerrain> readMapTerrain(HostFile& file) {
  std::array<std::uint8_t, MapHeaderLength> header{};
  if (file.read(0, header.data(), header.size()) < header.size()) return std::nullopt;
  // Only 16 of the 18 bytes are compared; the last two need only be there. The view's given length
  // keeps the zero bytes in the comparison.
  if (std::string_view(reinterpret_cast<const char*>(header.data()), MapHeader.size()) !=
      MapHeader) {
    return std::nullopt;
  }
  MapTerrain terrain{};
  terrain.held = file.read(TerrainWordOffset, terrain.bytes.data(), terrain.bytes.size());
  terrain.words = terrainWordsIn(terrain.bytes, terrain.held);
  return terrain;
}

bool isRegularFile(FileSystem& files, const std::string& path) {
  const EntryStatus status = files.status(path);
  if (status.error != SysError::None) throw PathFailure(status.error);
  return status.kind == EntryKind::Regular;
}

}  // namespace pelmora
