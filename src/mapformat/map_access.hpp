#pragma once

#include "mapformat/map_layout.hpp"
#include "mapformat/map_reader.hpp"

namespace pelmora {

// Why a file is left alone.
enum class MapRefusal {
  NotAMap,      // no map file, or one cut short
  UnknownWord,  // a terrain word that names none of the four terrains
};

// An open map file as the map format's readers and a terrain change need
// it: the dialogue's map file number, or a command's host file. Its reads
// serve the fixed head and the walk through the sections alike. Each
// raises its own kind of failure.
class MapAccess : public MapReader {
 public:
  // Whether the file is a file of bytes on a disk, no device.
  virtual bool isRegularFile() = 0;
  // The write in one piece, put back as it was should it fail.
  virtual void writeWhole(const TerrainWrite& write) = 0;
  [[noreturn]] virtual void refuse(MapRefusal why) = 0;
};

// The file's first bytes, read now, as many as it holds of them.
MapHead readHead(MapAccess& map);

// The head of a file that is a map (isMap); any other file is refused as
// no map. Every reader of a map asks here first.
MapHead readMapHead(MapAccess& map);

}  // namespace pelmora
