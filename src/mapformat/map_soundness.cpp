/*
 * Gathers what is wrong with a map by combining three sources: the terrain words of its head, the
 * reading of its tiles, and a walk over its section headers. The head comes first, since a file
 * that is no map is refused there. Nothing stops at the first problem found, so one map can yield
 * several.
 */
#include "mapformat/map_soundness.hpp"

#include "mapformat/map_sections.hpp"
#include "mapformat/map_tiles.hpp"
#include "mapformat/tile_census.hpp"

namespace pelmora {

namespace {

constexpr std::int16_t SwamplandWord = static_cast<std::int16_t>(TerrainType::Swampland);
constexpr std::int16_t WastelandWord = static_cast<std::int16_t>(TerrainType::Wasteland);

// A lone ERA word has nothing to disagree with.
bool wordsDisagree(const TerrainWords& words) {
  if (!words.hasExpansionWord) return false;
  if (words.word == SwamplandWord) {
    return words.eraWord != WastelandWord && words.eraWord != SwamplandWord;
  }
  return words.eraWord != words.word;
}

// The walk has to run until next() gives nothing, as end() answers NotWalked before that.
bool lengthPastEnd(MapReader& map) {
  SectionWalk walk(map);
  while (walk.next()) {
  }
  return walk.end() == WalkEnd::PastEnd;
}

void addCellProblems(std::vector<MapProblem>& problems, const MapTiles& tiles,
                     const TerrainWords& words) {
  const TileCensus census = censusOf(tiles.cells);
  if (census.inNoTerrain > 0) problems.push_back({Unsound::CellsInNoTerrain, census.inNoTerrain});
  const std::optional<TerrainType> own = terrainOfWord(words.word);
  if (!own) return;
  // Cells that no terrain holds are already reported, so they are taken off here: 12 lacking with
  // 5 in no terrain leaves 7.
  const std::uint32_t lacking = census.lackingIn(*own) - census.inNoTerrain;
  if (lacking > 0) problems.push_back({Unsound::CellsTerrainLacks, lacking, words});
}

}  // namespace

std::vector<MapProblem> problemsOf(MapAccess& map) {
  const TerrainWords words = terrainWordsOf(readMapHead(map));
  std::vector<MapProblem> problems;
  const TileReading tiles = readMapTiles(map);
  if (tiles.tiles) addCellProblems(problems, *tiles.tiles, words);
  // A length past the end is told once, whether MTXM's or another's.
  if (tiles.trouble == TileTrouble::PastEnd || lengthPastEnd(map)) {
    problems.push_back({Unsound::LengthPastEnd});
  }
  switch (tiles.trouble) {
    case TileTrouble::Disagree:
      problems.push_back({Unsound::SizesDisagree});
      break;
    case TileTrouble::NoSize:
      problems.push_back({Unsound::NoSize});
      break;
    case TileTrouble::NoCells:
      problems.push_back({Unsound::NoCells});
      break;
    case TileTrouble::TooLarge:
      problems.push_back({Unsound::TooManyCells});
      break;
    case TileTrouble::None:
    // Already reported above, together with the other sections' lengths.
    case TileTrouble::PastEnd:
      break;
  }
  // An unknown word hides a disagreement: only one of the two is reported.
  if (!terrainOfWord(words.word)) {
    problems.push_back({Unsound::UnknownWord, 0, words});
  } else if (wordsDisagree(words)) {
    problems.push_back({Unsound::WordsDisagree, 0, words});
  }
  return problems;
}

}  // namespace pelmora
