/*
 * Walks the given paths, gathers the problems of each map and prints them as lines, then sums up
 * the run. The walk calls checkOne for a map, which reads it through a HostFile and closes it
 * before it counts or prints anything. Problem lines go to one output and the closing count to the
 * other, so the first holds nothing but findings.
 */
#include "cli/map_check.hpp"

#include "cli/host_file.hpp"
#include "cli/map_walk.hpp"
#include "cli/reader_gone.hpp"
#include "dialogue/terrain_type.hpp"
#include "mapformat/map_soundness.hpp"

namespace pelmora {

namespace {

std::string cells(std::uint32_t count) {
  return std::to_string(count) + (count == 1 ? " cell" : " cells");
}

std::string word(std::int16_t value) {
  return std::to_string(value) + " (" + std::string(terrainName(value)) + ")";
}

// The problem in the words its line gives.
std::string told(const MapProblem& problem) {
  switch (problem.what) {
    case Unsound::CellsInNoTerrain:
      return cells(problem.cells) + " with a tile code that no terrain has";
    case Unsound::CellsTerrainLacks:
      return cells(problem.cells) + " with a tile code that " +
             std::string(terrainName(problem.words.word)) + ", the map's terrain, lacks";
    case Unsound::LengthPastEnd:
      return "damaged section table: a length runs past the end of the file";
    case Unsound::SizesDisagree:
      return "damaged section table: DIM and MTXM disagree";
    case Unsound::NoSize:
      return "no DIM section that gives the map's size";
    case Unsound::NoCells:
      return "no MTXM section that gives the map's cells";
    case Unsound::TooManyCells:
      return "more cells than any map has: they are not checked";
    case Unsound::UnknownWord:
      return "terrain word " + std::to_string(problem.words.word) + " names no terrain";
    case Unsound::WordsDisagree:
      return "ERA word " + word(problem.words.eraWord) + " disagrees with ERAX word " +
             word(problem.words.word);
  }
  // Reached only by a value that no case above names; the switch has no default.
  return {};
}

class Checker {
 public:
  Checker(FileSystem& files, TextOutput& out, TextOutput& err, const CheckOptions& options)
      : files_(files),
        out_(out),
        err_(err),
        style_(options.style),
        walk_(files, err, options.recursive, options.style, false) {}

  bool check(const std::vector<std::string>& paths) {
    // The walk must end before the counts are put together, as checkOne raises them along the way.
    const bool allWell = walk_.walk(paths, [&](const WalkedPath& walked) { checkOne(walked); });
    // Three readable maps, one of them with two problems, and one path that fails give "3 maps
    // checked, 1 with problems, 1 failed".
    err_ << "pelmora: " << std::to_string(checked_) << (checked_ == 1 ? " map" : " maps")
         << " checked, " << std::to_string(unsound_) << " with problems, "
         << std::to_string(walk_.failures()) << " failed\n";
    // The walk's result does not cover unsound maps: one that reads well but has a problem makes
    // the answer false through unsound_ alone.
    return allWell && unsound_ == 0;
  }

 private:
  // Only ever opened for reading; the lines are told once the map is read
  // whole, so that a map that fails midway gets its failure alone.
  void checkOne(const WalkedPath& walked) {
    HostFile file(files_, walked.path, Access::ReadOnly);
    const std::vector<MapProblem> problems = problemsOf(file);
    // A refused close throws here, so such a map is neither counted as checked nor given any
    // problem line.
    file.close();
    ++checked_;
    // Raised once for a map, however many problems it has, so it never exceeds checked_.
    if (!problems.empty()) ++unsound_;
    for (const MapProblem& problem : problems) {
      out_ << style_.name(walked.path) << ": " << told(problem) << style_.end();
    }
    endIfReaderGone(out_);
  }

  FileSystem& files_;
  TextOutput& out_;
  TextOutput& err_;
  RecordStyle style_;
  MapWalk walk_;
  std::size_t checked_ = 0;
  std::size_t unsound_ = 0;
};

}  // namespace

bool checkMaps(const std::vector<std::string>& paths, FileSystem& files, TextOutput& out,
               TextOutput& err, const CheckOptions& options) {
  // Each call has a Checker of its own, so the counts start at zero.
  return Checker(files, out, err, options).check(paths);
}

}  // namespace pelmora
