#include "cli/terrain_batch.hpp"

#include "cli/host_file.hpp"
#include "cli/map_terrain.hpp"
#include "cli/path_failure.hpp"
#include "dialogue/terrain_word.hpp"

namespace pelmora {

namespace {

std::string_view nameOf(TerrainType type) {
  return TerrainTable[static_cast<std::size_t>(type)].terrain;
}

// The byte that stood at `offset` before the change, where the file held one.
std::optional<std::uint8_t> oldByte(const MapTerrain& found, std::int32_t offset) {
  const std::size_t at = static_cast<std::size_t>(offset - TerrainWordOffset);
  if (at >= found.held) return std::nullopt;
  return found.bytes[at];
}

// Writes the change; when one of its bytes is refused, the bytes already
// written are put back, so that a failed map is left as it was.
void writeChange(HostFile& file, const MapTerrain& found, TerrainType type) {
  const std::vector<TerrainByte> change = terrainBytes(found.words, type);
  for (std::size_t i = 0; i < change.size(); ++i) {
    try {
      file.write(change[i].offset, change[i].value);
    } catch (const PathFailure&) {
      for (std::size_t back = i; back-- > 0;) {
        if (const auto old = oldByte(found, change[back].offset)) {
          try {
            file.write(change[back].offset, *old);
          } catch (const PathFailure&) {
            // The first refusal is the one reported.
          }
        }
      }
      throw;
    }
  }
}

// Whether a file can be read and is no map. A file that may not be written
// but is no map either is refused as no map: making it writable would not
// help.
bool readableButNoMap(FileSystem& files, const std::string& path) {
  try {
    HostFile file(files, path, Access::ReadOnly);
    return !readMapTerrain(file);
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

void changeOne(const std::string& path, TerrainType type, FileSystem& files, TextOutput& out) {
  if (!isRegularFile(files, path)) throw PathFailure(NotAMapFile);
  HostFile file = openForChange(files, path);
  const std::optional<MapTerrain> found = readMapTerrain(file);
  if (!found) throw PathFailure(NotAMapFile);
  writeChange(file, *found, type);
  file.close();
  out << path << ": " << terrainName(found->words.word) << " -> " << nameOf(type) << '\n';
}

}  // namespace

bool changeTerrain(const std::vector<std::string>& paths, TerrainType type, FileSystem& files,
                   TextOutput& out, TextOutput& err) {
  bool allDone = true;
  for (const std::string& path : paths) {
    try {
      changeOne(path, type, files, out);
    } catch (const PathFailure& failure) {
      reportFailure(err, path, failure);
      allDone = false;
    }
  }
  return allDone;
}

}  // namespace pelmora
