#include "cli/terrain_argument.hpp"

#include <algorithm>

namespace pelmora {

namespace {

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

}  // namespace

std::optional<TerrainType> terrainArgument(std::string_view type) {
  if (const std::optional<TerrainTexts> listed = terrainForReply(type)) return listed->type;
  for (const TerrainTexts& t : TerrainTable) {
    if (sameIgnoringCase(type, t.terrain)) return t.type;
  }
  return std::nullopt;
}

}  // namespace pelmora
