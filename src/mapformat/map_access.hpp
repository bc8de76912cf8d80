#pragma once

#include "mapformat/map_layout.hpp"

namespace pelmora {

// Why a file is left alone.
enum class MapRefusal {
  NotAMap,      // no map file, or one cut short
  UnknownWord,  // a terrain word that names none of the four terrains
};

// An open map file as a terrain change needs it: the dialogue's map file
// number, or a command's host file. Each raises its own kind of failure.
class MapAccess {
 public:
  virtual ~MapAccess() = default;
  // The file's first bytes, read now, as many as it holds of them.
  virtual MapHead readHead() = 0;
  // The write in one piece, put back as it was should it fail.
  virtual void writeWhole(const TerrainWrite& write) = 0;
  [[noreturn]] virtual void refuse(MapRefusal why) = 0;
};

}  // namespace pelmora
