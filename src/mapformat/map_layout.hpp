#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mapformat/terrain_words.hpp"

namespace pelmora {

// The bytes of a map that decide what it is and what terrain it has: from
// the start of the file to the end of the ERAX word.
inline constexpr std::size_t MapHeadLength = ExpansionWordOffset + 2;

struct MapHead {
  std::array<std::uint8_t, MapHeadLength> bytes{};
  std::size_t held = 0;      // how many of them the file holds
  bool regularFile = false;  // a file of bytes on a disk, no device
};

// Whether the file is a map: a regular file that begins with the TYPE
// section of a map ("TYPE", the length 16, "WAR2 MAP"), whose fifth section
// is ERA or ERAX with a length of 2, and that holds that word whole. Every
// real map is so; a file that is not could be anything, and is not written.
bool isMap(const MapHead& head);

struct TerrainWords {
  std::int16_t word;      // the word the game uses, and the one reported
  bool hasExpansionWord;  // whether it came from the ERAX section at 108
  std::int16_t eraWord;   // the word at 106
};

TerrainWords terrainWordsOf(const MapHead& head);

// Whether every terrain word of the map names one of the four terrains.
bool wordsAreKnown(const TerrainWords& words);

// The terrain that older versions, which read only the ERA word, show for a
// map with an ERAX word that is changed to `type`: they have no Swampland.
TerrainType olderTerrain(TerrainType type);

// Whether the map has exactly the words that choosing `type` writes.
bool alreadyIs(const TerrainWords& words, TerrainType type);

// One positioned write that changes a map's terrain, and what the file held
// in the same bytes before it.
struct TerrainWrite {
  std::int32_t offset;
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> previous;
};

// What choosing `type` writes into a map read as `head`: the low byte of
// each terrain word, the high bytes never. With an ERAX word, the older word
// gets Wasteland for Swampland, the closest terrain that older versions can
// show, and the write spans both words, with the bytes between them as they
// were read, so that the change is never half made.
TerrainWrite terrainWrite(const MapHead& head, TerrainType type);

}  // namespace pelmora
