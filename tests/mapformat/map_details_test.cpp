#include "mapformat/map_details.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/bytes_reader.hpp"
#include "support/temp_folder.hpp"

namespace pelmora {

void PrintTo(const MapSize& size, std::ostream* out) {
  *out << size.width << "x" << size.height;
}

namespace {

using testing::BytesReader;

// What a walk may cost at most, however the file is made: the first read of
// the start, then a read of a window for each section walked and one read
// for each detail's data.
constexpr int MostReads = 1 + MaxSectionsWalked + 3;
constexpr std::size_t MostBytes = 256 + 256 * MaxSectionsWalked + 4 + 16 + 32;

std::string header(std::string_view name, std::uint32_t length) {
  std::string bytes(name);
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(length >> shift);
  return bytes;
}

std::string section(std::string_view name, std::string_view data) {
  return header(name, static_cast<std::uint32_t>(data.size())).append(data);
}

std::string filled(std::size_t count, char byte) {
  return std::string(count, byte);
}

const std::string Description =
    section("DESC", std::string("A map\0after the NUL", 19) + filled(13, '\0'));
// Two people, a computer, nobody, a passive computer, a computer, people
// waiting to be rescued; then the 8 sides that no player plays, people's
// owner code among them.
const std::string Owners = section("OWNR", std::string("\5\1\3\2\4\5\6\7\5\5\5\5\3\3\3\2", 16));
const std::string Dimensions = section("DIM ", std::string("\x80\0\x40\0", 4));
const std::string Start = section("TYPE", std::string("WAR2 MAP\0\0\x0a\xff\1\2\3\4", 16)) +
                          section("VER ", std::string("\x11\0", 2)) + Description + Owners +
                          section("ERA ", std::string("\0\0", 2));

const MapDetails Whole{MapSize{128, 64}, 2, "A map"};
const MapDetails Nothing{};

std::string repeated(const std::string& bytes, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += bytes;
  return all;
}

MapDetails readBytes(const std::string& bytes) {
  BytesReader reader(bytes);
  return readMapDetails(reader);
}

void expectDetails(const MapDetails& got, const MapDetails& expected) {
  EXPECT_EQ(got.size, expected.size);
  EXPECT_EQ(got.playerSlots, expected.playerSlots);
  EXPECT_EQ(got.description, expected.description);
}

struct RealMap {
  const char* file;
  MapSize size;
  int players;  // as the map's original name gives them
  const char* description;
};

// A real map is read whole from its first bytes, in one read.
TEST(MapDetails, RealMapsGiveTheirSizePlayersAndDescription) {
  const std::vector<RealMap> maps{
      {"farscape.pud", {96, 96}, 8, "Left Verse Right"},
      {"islands.pud", {128, 128}, 4, "Four islands"},
      {"crisscross.pud", {128, 128}, 4, "Blood spills in the labyrinth"},
      {"ambush.pud", {64, 64}, 3, "Little Ambush"},
  };
  for (const RealMap& map : maps) {
    SCOPED_TRACE(map.file);
    BytesReader reader(testing::readFile(std::string(PELMORA_MAPS_DIR) + "/" + map.file));
    expectDetails(readMapDetails(reader), MapDetails{map.size, map.players, map.description});
    EXPECT_EQ(reader.reads, 1);
  }
}

// Beyond the first bytes, a header that the window does not hold is read
// with the bytes after it, where the sections after a long one stand
// together, and the data of the details in it come with it.
TEST(MapDetails, AMapWithALongFirstSectionIsReadAWindowAtATime) {
  const std::string bytes =
      section("UDTA", filled(1000, 'u')) + section("MTXM", filled(300, 'm')) + Start + Dimensions;
  BytesReader reader(bytes);
  expectDetails(readMapDetails(reader), Whole);
  // The first header is in the first read, MTXM's in the second, and the 6
  // after it, with their data, in the third.
  EXPECT_EQ(reader.reads, 3);
  EXPECT_EQ(reader.bytesAsked, 3 * 256u);
}

struct Damaged {
  const char* name;
  std::string bytes;
  MapDetails expected;
};

TEST(MapDetails, DamagedSectionTablesGiveUnknownDetails) {
  const std::vector<Damaged> cases{
      {"well formed", Start + Dimensions, Whole},
      {"an empty file", "", Nothing},
      {"no DIM at all", Start + section("UDTA", "u"), {std::nullopt, 2, "A map"}},
      {"a length past the end before DIM",
       Start + header("UDTA", 40) + filled(20, 'u') + Dimensions,
       {std::nullopt, 2, "A map"}},
      {"a length past the end of a long file",
       Start + header("UDTA", 400) + filled(390, 'u') + Dimensions,
       {std::nullopt, 2, "A map"}},
      {"a huge length",
       Start + header("UDTA", 0xFFFFFFFF) + Dimensions + filled(300, 'u'),
       {std::nullopt, 2, "A map"}},
      {"huge lengths, over and over", repeated(header("UDTA", 0xFFFFFFF0), 40) + Start + Dimensions,
       Nothing},
      {"DIM cut short", Start + Dimensions.substr(0, 10), {std::nullopt, 2, "A map"}},
      {"a file cut inside a header", Start + Dimensions.substr(0, 5), {std::nullopt, 2, "A map"}},
      {"a file cut inside OWNR",
       Start.substr(0, Start.find("OWNR") + 12),
       {std::nullopt, std::nullopt, "A map"}},
      {"DIM too long",
       Start + section("DIM ", std::string("\x80\0\x40\0\0", 5)) + section("UDTA", ""),
       {std::nullopt, 2, "A map"}},
      {"DIM too short",
       Start + section("DIM ", std::string("\x80\0\x40", 3)) + Dimensions,
       {std::nullopt, 2, "A map"}},
      {"OWNR of the wrong length",
       section("OWNR", filled(8, '\5')) + Description + Dimensions,
       {MapSize{128, 64}, std::nullopt, "A map"}},
      {"DESC of the wrong length",
       section("DESC", "Short") + Owners + Dimensions,
       {MapSize{128, 64}, 2, std::nullopt}},
      {"a damaged first DIM, a good second",
       section("DIM ", "") + Dimensions + Description + Owners,
       {std::nullopt, 2, "A map"}},
      {"zero-length sections up to the limit",
       repeated(section("ZERO", ""), MaxSectionsWalked - 1) + Dimensions,
       {MapSize{128, 64}, std::nullopt, std::nullopt}},
      {"more sections than the limit",
       repeated(section("ZERO", ""), MaxSectionsWalked) + Dimensions, Nothing},
      {"a zero-length loop through a long file", repeated(section("ZERO", ""), 5000), Nothing},
  };
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.name);
    BytesReader reader(c.bytes);
    expectDetails(readMapDetails(reader), c.expected);
    EXPECT_LE(reader.reads, MostReads);
    // A file shorter than the first read ends within it: nothing more is asked.
    if (c.bytes.size() < 256) {
      EXPECT_EQ(reader.reads, 1);
    }
    EXPECT_LE(reader.bytesAsked, MostBytes);
    EXPECT_FALSE(reader.negativeOffset);
    // No reader is asked for a place past any map, whatever the lengths.
    EXPECT_LT(reader.farthest, std::int64_t{1} << 31);
  }
}

// The description is the map's own bytes up to its first NUL, all 32 of them
// without one; nothing of it is changed, so that the caller sees what the
// map holds and decides how to show it.
TEST(MapDetails, TheDescriptionIsTheBytesUpToTheFirstNul) {
  const std::string unended = "\x01\x1b[2J\x7f\x80\xff" + filled(24, 'x');
  EXPECT_EQ(readBytes(section("DESC", unended)).description, unended);
  EXPECT_EQ(readBytes(section("DESC", filled(32, '\0'))).description, "");
}

// Only the first 8 owners are players, and of them only people's slots
// count; owner 5 further on is a side that no player plays.
TEST(MapDetails, PlayerSlotsArePeoplesSlotsAmongTheFirstEight) {
  EXPECT_EQ(readBytes(Owners).playerSlots, 2);
  EXPECT_EQ(readBytes(section("OWNR", filled(8, '\3') + filled(8, '\5'))).playerSlots, 0);
  EXPECT_EQ(readBytes(section("OWNR", filled(16, '\5'))).playerSlots, 8);
}

}  // namespace
}  // namespace pelmora
