#include "dialogue/open_map.hpp"

#include "failure/run_time_failure.hpp"

namespace pelmora {

namespace {

// The file service counts positions from 1.
constexpr std::int32_t positionOf(std::int32_t offset) {
  return offset + 1;
}

}  // namespace

MapHead OpenMap::readHead() {
  MapHead head;
  head.held = files_.ReadAt(number_, positionOf(0), head.bytes.data(), head.bytes.size());
  head.regularFile = files_.isRegularFile(number_);
  return head;
}

void OpenMap::writeWhole(const TerrainWrite& write) {
  files_.WriteWhole(number_, positionOf(write.offset), write.bytes, write.previous);
}

// Whatever the reason, the trap shows the same two lines.
void OpenMap::refuse(MapRefusal) {
  throw RunTimeFailure(FailureKind::NotAMapFile);
}

}  // namespace pelmora
