#include "cli/terrain_batch.hpp"

#include "cli/host_file.hpp"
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

// Whether the path names a regular file, found without opening it: a FIFO
// or a device named like a map could block the command or be acted on.
bool isRegularFile(FileSystem& files, const std::string& path) {
  const EntryStatus status = files.status(path);
  if (status.error != SysError::None) throw refusal(files, status.error, status.code);
  return status.kind == EntryKind::Regular;
}

// Whether a file can be read and is no map. A file that may not be written
// but is no map either is refused as no map: making it writable would not
// help.
bool readableButNoMap(FileSystem& files, const std::string& path) {
  try {
    HostFile file(files, path, Access::ReadOnly);
    return !isMap(file.readHead());
  } catch (const PathFailure&) {
    return false;
  }
}

HostFile openForChange(FileSystem& files, const std::string& path) {
  try {
    return HostFile(files, path, Access::ReadWrite);
  } catch (const PathFailure&) {
    if (readableButNoMap(files, path)) throw PathFailure(NotAMapFile);
    throw;
  }
}

void changeOne(const std::string& path, TerrainType type, FileSystem& files, TextOutput& out,
               RecordStyle style) {
  if (!isRegularFile(files, path)) throw PathFailure(NotAMapFile);
  HostFile file = openForChange(files, path);
  file.lock();
  const TerrainChange change = changeMapTerrain(file, type, CommandRules);
  file.close();
  out << style.name(path) << ": ";
  if (change.written) {
    out << terrainName(change.before.word) << " -> " << nameOf(type);
  } else {
    out << nameOf(type) << ", unchanged";
  }
  out << style.end();
}

}  // namespace

bool changeTerrain(const std::vector<std::string>& paths, TerrainType type, FileSystem& files,
                   TextOutput& out, TextOutput& err, RecordStyle style) {
  bool allDone = true;
  for (const std::string& path : paths) {
    try {
      changeOne(path, type, files, out, style);
    } catch (const PathFailure& failure) {
      reportFailure(err, style.spelled(path), failure);
      allDone = false;
    }
  }
  return allDone;
}

}  // namespace pelmora
