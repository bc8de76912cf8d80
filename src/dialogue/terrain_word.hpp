#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dialogue/terrain_type.hpp"
#include "mapfile/file_service.hpp"

namespace pelmora {

// Maps made for the expansion's swamp terrain carry a second terrain word in
// an ERAX section right after the ERA word, and the game from version 1.33
// on reads that one instead. It counts only where it stands in its usual
// place: "ERAX" at offset 108 with a length of 2, its word at offset 116.
inline constexpr std::int32_t ExpansionHeaderOffset = 108;
inline constexpr std::int32_t ExpansionWordOffset = 116;

struct TerrainWords {
  std::int16_t word;      // the word the game uses, and the one reported
  bool hasExpansionWord;  // whether it came from the ERAX section
};

// Every byte that decides a map's terrain, from the ERA word at offset 106
// to the end of the ERAX word.
inline constexpr std::size_t TerrainSpan = ExpansionWordOffset + 2 - TerrainWordOffset;

// The terrain word(s) in the span's bytes, of which the first `held` were in
// the file.
TerrainWords terrainWordsIn(const std::array<std::uint8_t, TerrainSpan>& bytes, std::size_t held);

// One byte that a terrain change writes.
struct TerrainByte {
  std::int32_t offset;
  std::uint8_t value;
};

// The bytes that choosing `type` writes into a map found so, in the order in
// which they are written: single low bytes, the high bytes never. With an
// ERAX word, that word is written first; the older word then gets Wasteland
// for Swampland, the closest terrain that older versions can show.
std::vector<TerrainByte> terrainBytes(const TerrainWords& found, TerrainType type);

// Reads the terrain word(s) of the map in one positioned read.
TerrainWords readTerrainWords(FileService& files, int number);

// Writes the bytes of terrainBytes through the file service, one at a time.
// Should a later write fail, the ERAX word is put back as it was found, so
// that a failed change leaves the map as it was rather than half changed;
// `name` opens the map again for it if the failure closed it.
void writeTerrain(FileService& files, int number, std::string_view name, const TerrainWords& found,
                  TerrainType type);

}  // namespace pelmora
