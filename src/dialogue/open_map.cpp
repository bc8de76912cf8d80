#include "dialogue/open_map.hpp"

#include <limits>

#include "failure/run_time_failure.hpp"

namespace pelmora {

namespace {

// The file service counts positions from 1.
constexpr std::int32_t positionOf(std::int32_t offset) {
  return offset + 1;
}

}  // namespace

// The file service's positions are 32 bits: a read that reaches past them
// finds nothing there, as at the end of the file.
std::size_t OpenMap::readAt(std::int64_t offset, std::uint8_t* into, std::size_t count) {
  if (offset + static_cast<std::int64_t>(count) >= std::numeric_limits<std::int32_t>::max()) {
    return 0;
  }
  return files_.ReadAt(number_, positionOf(static_cast<std::int32_t>(offset)), into, count);
}

bool OpenMap::isRegularFile() {
  return files_.isRegularFile(number_);
}

void OpenMap::writeWhole(const TerrainWrite& write) {
  files_.WriteWhole(number_, positionOf(write.offset), write.bytes, write.previous);
}

// Whatever the reason, the trap shows the same two lines.
void OpenMap::refuse(MapRefusal) {
  throw RunTimeFailure(FailureKind::NotAMapFile);
}

}  // namespace pelmora
