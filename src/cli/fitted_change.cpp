#include "cli/fitted_change.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "cli/path_failure.hpp"
#include "mapformat/tile_fit.hpp"

namespace pelmora {

namespace {

// The largest file that is read whole to be fitted. The game's largest maps
// take well under a megabyte, and even 1024 x 1024 cells in every section
// that holds a word per cell stay far below this; a larger file is no map
// anybody plays, and is not read into memory.
constexpr std::size_t MaxFittedFile = 64u << 20;
constexpr std::size_t ReadPiece = 1u << 20;

// A map held in memory, as read whole from its file, that a terrain change
// writes into. A refusal is the file's own.
class MapInMemory : public MapAccess {
 public:
  MapInMemory(std::vector<std::uint8_t>& bytes, HostFile& file) : bytes_(bytes), file_(file) {}

  std::size_t readAt(std::int64_t offset, std::uint8_t* into, std::size_t count) override {
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= bytes_.size()) return 0;
    const auto from = static_cast<std::size_t>(offset);
    const std::size_t held = std::min(count, bytes_.size() - from);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(from), held, into);
    return held;
  }
  bool isRegularFile() override { return file_.isRegularFile(); }
  void writeWhole(const TerrainWrite& write) override {
    std::copy(write.bytes.begin(), write.bytes.end(),
              bytes_.begin() + static_cast<std::ptrdiff_t>(write.offset));
    written_ = write;
  }
  [[noreturn]] void refuse(MapRefusal why) override { file_.HostFile::refuse(why); }

  const std::optional<TerrainWrite>& written() const { return written_; }

 private:
  std::vector<std::uint8_t>& bytes_;
  HostFile& file_;
  std::optional<TerrainWrite> written_;
};

std::vector<std::uint8_t> wholeFile(HostFile& file) {
  std::vector<std::uint8_t> bytes;
  for (;;) {
    const std::size_t held = bytes.size();
    bytes.resize(held + ReadPiece);
    const std::size_t got =
        file.readAt(static_cast<std::int64_t>(held), bytes.data() + held, ReadPiece);
    bytes.resize(held + got);
    if (got < ReadPiece) return bytes;
    if (bytes.size() > MaxFittedFile) throw PathFailure(TooLargeToFit);
  }
}

}  // namespace

FittedChange fitMapTerrain(HostFile& file, TerrainType type, const ChangeRules& rules,
                           bool dryRun) {
  std::vector<std::uint8_t> bytes = wholeFile(file);
  MapInMemory memory(bytes, file);
  FittedChange result{changeMapTerrain(memory, type, rules)};
  const TileReading read = readMapTiles(memory);
  if (!read.tiles) {
    if (!dryRun && memory.written()) file.writeWhole(*memory.written());
    return result;
  }
  const TileFit fit = fitFor(read.tiles->cells, type);
  result.fitted = static_cast<std::uint32_t>(fit.fits.size());
  result.lacking = fit.unfitted;
  if (dryRun) return result;
  if (fit.fits.empty()) {
    if (memory.written()) file.writeWhole(*memory.written());
    return result;
  }
  applyFit(bytes, *read.tiles, fit);
  file.replaceWhole(bytes);
  return result;
}

}  // namespace pelmora
