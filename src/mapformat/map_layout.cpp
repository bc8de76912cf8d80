/*
 * Judges a map and its terrain from the head bytes alone, and works out the bytes that change the
 * terrain, without touching the file. The head is first put to isMap; the terrain words are then
 * taken from it, compared with the wanted terrain, and turned into one write. That write is built
 * from the same head, so its previous bytes are the ones the decision rested on.
 */
#include "mapformat/map_layout.hpp"

#include <string_view>

#include "mapformat/little_endian.hpp"
#include "mapformat/map_sections.hpp"

namespace pelmora {

namespace {

// "TYPE", its length 16 as four little-endian bytes, then "WAR2 MAP".
constexpr std::string_view MapHeader("TYPE\x10\x00\x00\x00WAR2 MAP", 16);

std::string_view textAt(const MapHead& head, std::int32_t offset, std::size_t length) {
  return std::string_view(reinterpret_cast<const char*>(head.bytes.data()) + offset, length);
}

// Signed, so that a word such as 0xFFFF reads as -1 and isCode rejects it.
std::int16_t wordAt(const MapHead& head, std::int32_t offset) {
  return static_cast<std::int16_t>(pelmora::wordAt(head.bytes.data() + offset));
}

// A section header of the terrain word's kind: its name, and a length of 2.
bool wordSectionAt(const MapHead& head, std::int32_t offset, bool eraAllowed) {
  const SectionHeader header = sectionHeaderAt(head.bytes.data() + offset);
  return (header.named("ERAX") || (eraAllowed && header.named("ERA "))) && header.length == 2;
}

bool isCode(std::int16_t word) {
  return word >= 0 && word <= 3;
}

std::uint8_t codeOf(TerrainType type) {
  return static_cast<std::uint8_t>(type);
}

}  // namespace

TerrainType olderTerrain(TerrainType type) {
  return type == TerrainType::Swampland ? TerrainType::Wasteland : type;
}

bool isMap(const MapHead& head) {
  constexpr std::size_t EraWordEnd = TerrainWordOffset + 2;
  return head.regularFile && head.held >= EraWordEnd &&
         textAt(head, 0, MapHeader.size()) == MapHeader &&
         wordSectionAt(head, EraHeaderOffset, true);
}

// An ERAX section that the file cuts short is none, even where its missing
// bytes would read as the right values.
TerrainWords terrainWordsOf(const MapHead& head) {
  // Taken without any check of its own: the head must have passed isMap.
  const std::int16_t era = wordAt(head, TerrainWordOffset);
  const bool expansion =
      head.held >= MapHeadLength && wordSectionAt(head, ExpansionHeaderOffset, false);
  return TerrainWords{expansion ? wordAt(head, ExpansionWordOffset) : era, expansion, era};
}

bool wordsAreKnown(const TerrainWords& words) {
  return isCode(words.word) && isCode(words.eraWord);
}

// Both words must match: for Swampland, ERAX 3 beside ERA 3 is not enough, since the change writes
// 2 there.
bool alreadyIs(const TerrainWords& words, TerrainType type) {
  if (!words.hasExpansionWord) return words.word == codeOf(type);
  return words.word == codeOf(type) && words.eraWord == codeOf(olderTerrain(type));
}

TerrainWrite terrainWrite(const MapHead& head, TerrainType type) {
  const bool expansion = terrainWordsOf(head).hasExpansionWord;
  // One past the last low byte: with ERAX the write covers 106 to 116, 11 bytes; without it, the
  // single byte at 106.
  const std::int32_t end = (expansion ? ExpansionWordOffset : TerrainWordOffset) + 1;
  const auto from = head.bytes.begin();
  TerrainWrite write{TerrainWordOffset, {from + TerrainWordOffset, from + end}, {}};
  // Copied before the new codes go in, so that it keeps the bytes as read.
  write.previous = write.bytes;
  write.bytes.front() = codeOf(expansion ? olderTerrain(type) : type);
  if (expansion) write.bytes.back() = codeOf(type);
  return write;
}

}  // namespace pelmora
