#include "dialogue/terrain_word.hpp"

#include <array>
#include <string_view>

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

void writeLowByte(FileService& files, int number, std::int32_t offset, TerrainType type) {
  const char code = static_cast<char>(type);
  files.WriteAt(number, positionOf(offset), std::string_view(&code, 1));
}

}  // namespace

TerrainWords readTerrainWords(FileService& files, int number) {
  // The ERA word, the ERAX header and the ERAX word lie side by side.
  constexpr std::size_t Span = ExpansionWordOffset + 2 - TerrainWordOffset;
  constexpr std::size_t HeaderEnd = ExpansionWordOffset - TerrainWordOffset;
  std::array<std::uint8_t, Span> bytes{};
  const std::size_t held =
      files.ReadAt(number, positionOf(TerrainWordOffset), bytes.data(), bytes.size());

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

void writeTerrain(FileService& files, int number, const TerrainWords& found, TerrainType type) {
  if (!found.hasExpansionWord) {
    writeLowByte(files, number, TerrainWordOffset, type);
    return;
  }
  writeLowByte(files, number, ExpansionWordOffset, type);
  writeLowByte(files, number, TerrainWordOffset,
               type == TerrainType::Swampland ? TerrainType::Wasteland : type);
}

}  // namespace pelmora
