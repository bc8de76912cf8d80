#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::testing {

// Maps made by the tests, section by section, as a map's maker lays them out.

inline std::string littleEndian(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

inline std::string sectionHeader(std::string_view name, std::uint32_t length) {
  return std::string(name) + littleEndian(length, 4);
}

inline std::string section(std::string_view name, std::string_view data) {
  return sectionHeader(name, static_cast<std::uint32_t>(data.size())).append(data);
}

inline std::string cellBytes(const std::vector<std::uint16_t>& cells) {
  std::string bytes;
  for (std::uint16_t cell : cells) bytes += littleEndian(cell, 2);
  return bytes;
}

// The four sections every map begins with, and the terrain's section(s):
// ERA with `era`, then ERAX with `expansion` where it is not negative (with
// `eraxOnly`, ERAX alone stands fifth).
inline std::string mapStart(int era, int expansion = -1, bool eraxOnly = false) {
  std::string bytes = section("TYPE", std::string("WAR2 MAP\0\0\x0a\xff\1\2\3\4", 16)) +
                      section("VER ", std::string("\x13\0", 2)) +
                      section("DESC", std::string("Made by a test") + std::string(18, '\0')) +
                      section("OWNR", std::string("\5\5\3\3\3\3\3\3\3\3\3\3\3\3\3\2", 16));
  if (eraxOnly) return bytes + section("ERAX", littleEndian(static_cast<std::uint32_t>(era), 2));
  bytes += section("ERA ", littleEndian(static_cast<std::uint32_t>(era), 2));
  if (expansion >= 0) {
    bytes += section("ERAX", littleEndian(static_cast<std::uint32_t>(expansion), 2));
  }
  return bytes;
}

inline std::string dimensions(std::uint16_t width, std::uint16_t height) {
  return section("DIM ", littleEndian(width, 2) + littleEndian(height, 2));
}

// A whole small map of `width` x `height` cells: its start, DIM, a few
// sections the game reads, MTXM with `cells`, and SQM  and REGM with a word
// per cell that a change of terrain leaves alone.
inline std::string tileMap(int era, std::uint16_t width, std::uint16_t height,
                           const std::vector<std::uint16_t>& cells, int expansion = -1) {
  const std::string perCell(std::size_t{width} * height * 2, '\x11');
  return mapStart(era, expansion) + dimensions(width, height) +
         section("UDTA", std::string(40, 'u')) + section("MTXM", cellBytes(cells)) +
         section("SQM ", perCell) + section("REGM", perCell) + section("UNIT", std::string(8, 'n'));
}

// One record of a UNIT section: the unit's place in cells, its type, its
// owner and 2 bytes of its own.
inline std::string unitRecord(std::uint16_t x, std::uint16_t y, std::uint8_t type,
                              std::uint8_t owner = 0) {
  return littleEndian(x, 2) + littleEndian(y, 2) + static_cast<char>(type) +
         static_cast<char>(owner) + littleEndian(0, 2);
}

// A small map as tileMap makes it, with `units` for its UNIT section's data.
inline std::string tileMapWithUnits(int era, std::uint16_t width, std::uint16_t height,
                                    const std::vector<std::uint16_t>& cells,
                                    const std::string& units) {
  const std::string perCell(std::size_t{width} * height * 2, '\x11');
  return mapStart(era) + dimensions(width, height) + section("UDTA", std::string(40, 'u')) +
         section("MTXM", cellBytes(cells)) + section("SQM ", perCell) + section("REGM", perCell) +
         section("UNIT", units);
}

}  // namespace pelmora::testing
