#pragma once

#include "mapfile/file_service.hpp"
#include "mapformat/map_access.hpp"

namespace pelmora {

// The dialogue's map file as a terrain change reads and writes it: through
// its file number, every refusal a failure for the error trap.
class OpenMap : public MapAccess {
 public:
  explicit OpenMap(FileService& files, int number = MapFile) : files_(files), number_(number) {}

  std::size_t readAt(std::int64_t offset, std::uint8_t* into, std::size_t count) override;
  bool isRegularFile() override;
  void writeWhole(const TerrainWrite& write) override;
  [[noreturn]] void refuse(MapRefusal why) override;

 private:
  FileService& files_;
  int number_;
};

}  // namespace pelmora
