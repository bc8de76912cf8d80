/*
 * Reads a map's fixed head afresh on each call, and refuses a file whose head is not a map's.
 */
#include "mapformat/map_access.hpp"

namespace pelmora {

MapHead readHead(MapAccess& map) {
  MapHead head;
  head.held = map.readAt(0, head.bytes.data(), head.bytes.size());
  head.regularFile = map.isRegularFile();
  return head;
}

MapHead readMapHead(MapAccess& map) {
  const MapHead head = readHead(map);
  if (!isMap(head)) map.refuse(MapRefusal::NotAMap);
  return head;
}

}  // namespace pelmora
