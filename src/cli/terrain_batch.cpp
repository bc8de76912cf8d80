#include "cli/terrain_batch.hpp"

#include <optional>
#include <set>

#include "cli/fitted_change.hpp"
#include "cli/host_file.hpp"
#include "cli/map_walk.hpp"
#include "cli/path_failure.hpp"
#include "dialogue/terrain_type.hpp"
#include "mapformat/map_layout.hpp"
#include "mapformat/map_terrain.hpp"
#include "mapformat/map_tiles.hpp"
#include "mapformat/tile_census.hpp"

namespace pelmora {

namespace {

// A command changes only what it can vouch for: a map that has the terrain
// already is left as it is (its time included), and one whose word names no
// terrain is refused, since writing a low byte under a high one that is not
// zero would leave it unknown all the same.
constexpr ChangeRules CommandRules{.rewriteSame = false, .refuseUnknown = true};

// What older versions see change, where the line's two names do not tell
// it: the map's ERA word did not follow its ERAX word (0 under 3, say), so
// that they showed some other terrain than the one named, and the change
// writes that word too. Nothing where the words followed each other.
std::string olderChange(const TerrainWords& before, TerrainType type) {
  const std::optional<TerrainType> newer = terrainOfWord(before.word);
  if (!before.hasExpansionWord || !newer) return {};
  if (before.eraWord == static_cast<std::int16_t>(olderTerrain(*newer))) return {};
  const std::string_view from = terrainName(before.eraWord);
  const std::string_view to = terrainName(olderTerrain(type));
  return ", for older versions " + std::string(from) +
         (from == to ? std::string(" still") : " -> " + std::string(to));
}

// How many of the map's cells have a code that `type`'s tile set lacks:
// cells the game has no picture for in that terrain. None are told where the
// cells cannot be read.
std::uint32_t cellsLacking(MapReader& map, TerrainType type) {
  const TileReading read = readMapTiles(map);
  return read.tiles ? censusOf(read.tiles->cells).lackingIn(type) : 0;
}

// A dry run reads the map as a change would, and writes nothing: it needs
// no writing open and takes no hold.
class Preview : public MapAccess {
 public:
  explicit Preview(HostFile& file) : file_(file) {}
  std::size_t readAt(std::int64_t offset, std::uint8_t* into, std::size_t count) override {
    return file_.readAt(offset, into, count);
  }
  bool isRegularFile() override { return file_.isRegularFile(); }
  void writeWhole(const TerrainWrite&) override {}
  [[noreturn]] void refuse(MapRefusal why) override { file_.HostFile::refuse(why); }

 private:
  HostFile& file_;
};

// A map that may not be written, read all the same: one that has the
// terrain already needs no write. A file that is no map is refused as none,
// since making it writable would not help; every other refusal is the one
// that kept it from being written.
class Unwritable : public MapAccess {
 public:
  Unwritable(HostFile& file, const PathFailure& cannotWrite)
      : file_(file), cannotWrite_(cannotWrite) {}
  std::size_t readAt(std::int64_t offset, std::uint8_t* into, std::size_t count) override {
    return file_.readAt(offset, into, count);
  }
  bool isRegularFile() override { return file_.isRegularFile(); }
  [[noreturn]] void writeWhole(const TerrainWrite&) override { throw cannotWrite_; }
  [[noreturn]] void refuse(MapRefusal why) override {
    if (why == MapRefusal::NotAMap) file_.HostFile::refuse(why);
    throw cannotWrite_;
  }

 private:
  HostFile& file_;
  const PathFailure& cannotWrite_;
};

class Batch {
 public:
  Batch(TerrainType type, FileSystem& files, TextOutput& out, TextOutput& err,
        const ChangeOptions& options)
      : type_(type),
        files_(files),
        out_(out),
        err_(err),
        options_(options),
        walk_(files, err, options.recursive, options.style, false) {}

  bool run(const std::vector<std::string>& paths) {
    const bool allWell = walk_.walk(paths, [&](const WalkedPath& walked) {
      try {
        changeOne(walked);
      } catch (const PathFailure&) {
        ++maps_;
        ++failedMaps_;
        throw;
      }
    });
    // Every path that failed before it was opened counts as a map given.
    if (maps_ + walk_.failures() - failedMaps_ > 1) summarize();
    return allWell;
  }

 private:
  // Whether the file was met before in this run, by any of its names (a
  // link to it, a folder or a path named twice): it is changed and counted
  // once. A file whose identity the system does not tell is taken each
  // time.
  bool metBefore(const HostFile& file) {
    if (file.identity() == FileIdentity{}) return false;
    return !met_.insert(file.identity()).second;
  }

  // The dry run asks, without writing and without holding the map, each
  // thing that the change would be refused for, in the change's order.
  // Nothing for a file met before.
  std::optional<TerrainChange> change(const WalkedPath& walked) {
    if (options_.dryRun) {
      HostFile file = openWalked(files_, walked, Access::ReadOnly);
      if (metBefore(file)) return std::nullopt;
      const CheckResult write = files_.writeAccess(walked.path);
      if (write.error != SysError::None) {
        return unwritableChange(file, refusal(files_, write.error, write.code));
      }
      file.checkNotHeld();
      if (options_.fit) return fitted(file);
      Preview preview(file);
      const TerrainChange found = changeMapTerrain(preview, type_, CommandRules);
      lacking_ = cellsLacking(file, type_);
      file.close();
      return found;
    }
    const OpenResult opened = openedWalked(files_, walked, Access::ReadWrite);
    if (opened.error != SysError::None) {
      const PathFailure cannotWrite = refusal(files_, opened.error, opened.code);
      const OpenResult readable = openedWalked(files_, walked, Access::ReadOnly);
      if (readable.error != SysError::None) throw cannotWrite;
      HostFile file(files_, walked.path, Access::ReadOnly, readable);
      if (metBefore(file)) return std::nullopt;
      return unwritableChange(file, cannotWrite);
    }
    HostFile file(files_, walked.path, Access::ReadWrite, opened);
    if (metBefore(file)) return std::nullopt;
    file.lock();
    if (options_.fit) return fitted(file);
    const TerrainChange made = changeMapTerrain(file, type_, CommandRules);
    lacking_ = cellsLacking(file, type_);
    file.close();
    return made;
  }

  // Only the maps that need no write are left, unchanged; another program
  // that holds one may be about to change it.
  TerrainChange unwritableChange(HostFile& file, const PathFailure& cannotWrite) {
    Unwritable map(file, cannotWrite);
    const TerrainChange found = changeMapTerrain(map, type_, CommandRules);
    // With --fit, a map whose cells need fitting needs a write too.
    if (options_.fit && fitMapTerrain(file, type_, CommandRules, true).fitted > 0) {
      throw cannotWrite;
    }
    file.checkNotHeld();
    lacking_ = cellsLacking(file, type_);
    file.close();
    return found;
  }

  // The change with its cells fitted, written only where the run is no dry
  // one (and `file` is then open for writing and held).
  TerrainChange fitted(HostFile& file) {
    const FittedChange made = fitMapTerrain(file, type_, CommandRules, options_.dryRun);
    if (file.replacedBy() != FileIdentity{}) met_.insert(file.replacedBy());
    file.close();
    fitted_ = made.fitted;
    lacking_ = made.lacking;
    return made.change;
  }

  void changeOne(const WalkedPath& walked) {
    fitted_ = 0;
    const std::optional<TerrainChange> changed = change(walked);
    if (!changed) return;
    ++maps_;
    const TerrainChange& made = *changed;
    const std::string& path = walked.path;
    out_ << options_.style.name(path) << ": ";
    if (made.written) {
      ++changed_;
      out_ << terrainName(made.before.word) << " -> " << terrainName(type_)
           << olderChange(made.before, type_);
    } else {
      ++already_;
      // A map of the terrain already whose cells are fitted is changed all
      // the same.
      out_ << terrainName(type_) << (fitted_ > 0 ? "" : ", unchanged");
    }
    if (fitted_ > 0) {
      ++fittedMaps_;
      out_ << ", " << std::to_string(fitted_) << (fitted_ == 1 ? " cell " : " cells ")
           << (options_.dryRun ? "to fit" : "fitted");
    }
    if (lacking_ > 0) {
      ++lackingMaps_;
      out_ << ", " << std::to_string(lacking_) << (lacking_ == 1 ? " cell " : " cells ")
           << terrainName(type_) << " lacks";
    }
    out_ << options_.style.end();
  }

  // "pelmora: 3 maps changed to Winter, 1 already Winter, 2 failed", and
  // ", 1 map with cells Winter lacks" where any has such cells.
  void summarize() {
    const std::size_t failed = walk_.failures();
    std::string line = "pelmora: " + std::to_string(changed_) + (changed_ == 1 ? " map" : " maps") +
                       (options_.dryRun ? " would change to " : " changed to ") +
                       std::string(terrainName(type_)) + ", " + std::to_string(already_) +
                       " already " + std::string(terrainName(type_)) + ", " +
                       std::to_string(failed) + " failed";
    if (fittedMaps_ > 0) {
      line += ", " + std::to_string(fittedMaps_) + (fittedMaps_ == 1 ? " map" : " maps") +
              (options_.dryRun ? " to fit" : " fitted");
    }
    if (lackingMaps_ > 0) {
      line += ", " + std::to_string(lackingMaps_) + (lackingMaps_ == 1 ? " map" : " maps") +
              " with cells " + std::string(terrainName(type_)) + " lacks";
    }
    err_ << line << "\n";
  }

  TerrainType type_;
  FileSystem& files_;
  TextOutput& out_;
  TextOutput& err_;
  const ChangeOptions& options_;
  MapWalk walk_;
  std::size_t maps_ = 0;
  std::size_t changed_ = 0;
  std::size_t already_ = 0;
  std::size_t failedMaps_ = 0;
  std::uint32_t lacking_ = 0;  // of the map just done
  std::uint32_t fitted_ = 0;   // of the map just done
  std::size_t fittedMaps_ = 0;
  std::size_t lackingMaps_ = 0;
  std::set<FileIdentity> met_;
};

}  // namespace

bool changeTerrain(const std::vector<std::string>& paths, TerrainType type, FileSystem& files,
                   TextOutput& out, TextOutput& err, const ChangeOptions& options) {
  return Batch(type, files, out, err, options).run(paths);
}

}  // namespace pelmora
