#include "dialogue/terrain_word.hpp"

#include <array>
#include <string_view>

#include "console/run_time_failure.hpp"

namespace pelmora {

namespace {

constexpr std::int32_t positionOf(std::int32_t offset) {
  return offset + 1;
}

std::int16_t wordAt(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t lengthAt(const std::uint8_t* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::uint8_t codeOf(TerrainType type) {
  return static_cast<std::uint8_t>(type);
}

void writeByte(FileService& files, int number, std::int32_t offset, std::uint8_t value) {
  const char code = static_cast<char>(value);
  files.WriteAt(number, positionOf(offset), std::string_view(&code, 1));
}

// A failed write of the disk-full kind has closed the map: it is opened
// again for the put-back. When the put-back fails too, the first failure is
// still the one that is raised; the map then keeps the new ERAX word.
void putBackExpansionWord(FileService& files, int number, std::string_view name,
                          const TerrainWords& found) {
  try {
    if (!files.isOpen(number)) files.OpenForUpdate(name, number);
    writeByte(files, number, ExpansionWordOffset, static_cast<std::uint8_t>(found.word & 0xFF));
  } catch (const RunTimeFailure&) {
  }
}

}  // namespace

TerrainWords terrainWordsIn(const std::array<std::uint8_t, TerrainSpan>& bytes, std::size_t held) {
  // The ERA word, the ERAX header and the ERAX word lie side by side.
  constexpr std::size_t HeaderEnd = ExpansionWordOffset - TerrainWordOffset;
  // A header that the file cuts short is no header, even where its missing
  // bytes would read as the right length.
  const std::uint8_t* header = bytes.data() + (ExpansionHeaderOffset - TerrainWordOffset);
  const bool expansion = held >= HeaderEnd &&
                         std::string_view(reinterpret_cast<const char*>(header), 4) == "ERAX" &&
                         lengthAt(header + 4) == 2;
  if (expansion) {
    return TerrainWords{wordAt(bytes.data() + (ExpansionWordOffset - TerrainWordOffset)), true};
  }
  return TerrainWords{wordAt(bytes.data()), false};
}

std::vector<TerrainByte> terrainBytes(const TerrainWords& found, TerrainType type) {
  if (!found.hasExpansionWord) return {{TerrainWordOffset, codeOf(type)}};
  const TerrainType older = type == TerrainType::Swampland ? TerrainType::Wasteland : type;
  return {{ExpansionWordOffset, codeOf(type)}, {TerrainWordOffset, codeOf(older)}};
}

TerrainWords readTerrainWords(FileService& files, int number) {
  std::array<std::uint8_t, TerrainSpan> bytes{};
  const std::size_t held =
      files.ReadAt(number, positionOf(TerrainWordOffset), bytes.data(), bytes.size());
  return terrainWordsIn(bytes, held);
}

void writeTerrain(FileService& files, int number, std::string_view name, const TerrainWords& found,
                  TerrainType type) {
  bool expansionWritten = false;
  for (const TerrainByte& b : terrainBytes(found, type)) {
    try {
      writeByte(files, number, b.offset, b.value);
    } catch (const RunTimeFailure&) {
      if (expansionWritten) putBackExpansionWord(files, number, name, found);
      throw;
    }
    expansionWritten = expansionWritten || b.offset == ExpansionWordOffset;
  }
}

}  // namespace pelmora
