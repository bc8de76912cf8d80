#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dialogue/terrain_type.hpp"

namespace pelmora {

// A map file is a run of sections, each a 4-character name, a 32-bit
// little-endian length and the data. Every map begins with the same four
// (TYPE, VER , DESC, OWNR), so the fifth section's header always stands at
// offset 98 and its data at 106: that section is ERA (or, in some
// expansion maps, ERAX alone), and its 2-byte data is the terrain word.
inline constexpr std::int32_t EraHeaderOffset = 98;

// Maps made for the expansion's swamp terrain carry a second terrain word in
// an ERAX section right after the ERA word, and the game from version 1.33
// on reads that one instead. It counts only where it stands in its usual
// place: "ERAX" at offset 108 with a length of 2, its word at offset 116.
inline constexpr std::int32_t ExpansionHeaderOffset = 108;
inline constexpr std::int32_t ExpansionWordOffset = 116;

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
