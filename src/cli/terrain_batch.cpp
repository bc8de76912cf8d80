#include "cli/terrain_batch.hpp"

#include <optional>
#include <set>

#include "cli/host_file.hpp"
#include "cli/map_walk.hpp"
#include "cli/path_failure.hpp"
#include "mapformat/map_terrain.hpp"

namespace pelmora {

namespace {

// A command changes only what it can vouch for: a map that has the terrain
// already is left as it is (its time included), and one whose word names no
// terrain is refused, since writing a low byte under a high one that is not
// zero would leave it unknown all the same.
constexpr ChangeRules CommandRules{.rewriteSame = false, .refuseUnknown = true};

std::string_view nameOf(TerrainType type) {
  return TerrainTable[static_cast<std::size_t>(type)].terrain;
}

// Whether a file can be read and is no map. A file that may not be written
// but is no map either is refused as no map: making it writable would not
// help.
bool readableButNoMap(FileSystem& files, const WalkedPath& walked) {
  try {
    HostFile file = openWalked(files, walked, Access::ReadOnly);
    return !isMap(file.readHead());
  } catch (const PathFailure&) {
    return false;
  }
}

HostFile openForChange(FileSystem& files, const WalkedPath& walked) {
  try {
    return openWalked(files, walked, Access::ReadWrite);
  } catch (const PathFailure&) {
    if (readableButNoMap(files, walked)) throw PathFailure(NotAMapFile);
    throw;
  }
}

// A dry run reads the map as a change would, and writes nothing: it needs
// no writing open and takes no hold.
class Preview : public MapAccess {
 public:
  explicit Preview(HostFile& file) : file_(file) {}
  MapHead readHead() override { return file_.readHead(); }
  void writeWhole(const TerrainWrite&) override {}
  [[noreturn]] void refuse(MapRefusal why) override { file_.HostFile::refuse(why); }

 private:
  HostFile& file_;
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

  // Nothing for a file met before.
  std::optional<TerrainChange> change(const WalkedPath& walked) {
    if (options_.dryRun) {
      HostFile file = openWalked(files_, walked, Access::ReadOnly);
      if (metBefore(file)) return std::nullopt;
      Preview preview(file);
      const TerrainChange found = changeMapTerrain(preview, type_, CommandRules);
      file.close();
      return found;
    }
    HostFile file = openForChange(files_, walked);
    if (metBefore(file)) return std::nullopt;
    file.lock();
    const TerrainChange made = changeMapTerrain(file, type_, CommandRules);
    file.close();
    return made;
  }

  void changeOne(const WalkedPath& walked) {
    const std::optional<TerrainChange> changed = change(walked);
    if (!changed) return;
    ++maps_;
    const TerrainChange& made = *changed;
    const std::string& path = walked.path;
    out_ << options_.style.name(path) << ": ";
    if (made.written) {
      ++changed_;
      out_ << terrainName(made.before.word) << " -> " << nameOf(type_);
    } else {
      ++already_;
      out_ << nameOf(type_) << ", unchanged";
    }
    out_ << options_.style.end();
  }

  // "pelmora: 3 maps changed to Winter, 1 already Winter, 2 failed"
  void summarize() {
    const std::size_t failed = walk_.failures();
    std::string line = "pelmora: " + std::to_string(changed_) + (changed_ == 1 ? " map" : " maps") +
                       (options_.dryRun ? " would change to " : " changed to ") +
                       std::string(nameOf(type_)) + ", " + std::to_string(already_) + " already " +
                       std::string(nameOf(type_)) + ", " + std::to_string(failed) + " failed\n";
    err_ << line;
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
  std::set<FileIdentity> met_;
};

}  // namespace

bool changeTerrain(const std::vector<std::string>& paths, TerrainType type, FileSystem& files,
                   TextOutput& out, TextOutput& err, const ChangeOptions& options) {
  return Batch(type, files, out, err, options).run(paths);
}

}  // namespace pelmora
