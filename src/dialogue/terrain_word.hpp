#pragma once

#include <cstdint>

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

// Reads the terrain word(s) of the map in one positioned read.
TerrainWords readTerrainWords(FileService& files, int number);

// Writes the chosen terrain as single low bytes. With an ERAX word, that word
// is written first, so that a map whose second write fails still opens as
// the chosen terrain in the versions that read it; the older word then gets
// Wasteland for Swampland, the closest terrain that older versions can show.
void writeTerrain(FileService& files, int number, const TerrainWords& found, TerrainType type);

}  // namespace pelmora
