/*
 * Resolves a typed terrain by the dialogue's reply lookup first, then by a case-blind search for
 * names in TerrainTable that start with it, and returns either a type or the words of a usage
 * error.
 */
#include "cli/terrain_argument.hpp"

#include <vector>

#include "cli/shown_name.hpp"
#include "platform/ascii.hpp"

namespace pelmora {

namespace {}  // namespace

TerrainChoice terrainArgument(std::string_view type) {
  if (const std::optional<TerrainTexts> listed = terrainForReply(type)) return {listed->type, {}};
  const std::string wanted = lowerCased(type);
  std::vector<const TerrainTexts*> starting;
  for (const TerrainTexts& t : TerrainTable) {
    // Every name starts with the empty string, so an empty argument is kept from matching them
    // all.
    if (!wanted.empty() && lowerCased(t.terrain).starts_with(wanted)) starting.push_back(&t);
  }
  if (starting.size() == 1) return {starting.front()->type, {}};
  const std::string shown = quotedText(type);
  if (starting.empty()) {
    return {std::nullopt, "invalid terrain type " + shown +
                              ": use forest, winter, wasteland, swampland or 1 to 4"};
  }
  std::string candidates;
  for (std::size_t i = 0; i < starting.size(); ++i) {
    // With three candidates, i = 1 puts a comma and i = 2, the last, puts " or ".
    if (i > 0) candidates += i + 1 == starting.size() ? " or " : ", ";
    candidates += lowerCased(starting[i]->terrain);
  }
  return {std::nullopt, "ambiguous terrain type " + shown + ": " + candidates};
}

}  // namespace pelmora
