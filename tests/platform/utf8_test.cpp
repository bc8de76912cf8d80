#include "platform/utf8.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace pelmora {
namespace {

using Status = Utf8Read::Status;

// The code points at the edges of each encoded length.
TEST(Utf8, EncodesAndReadsBackAtEveryLengthEdge) {
  const char32_t edges[] = {0, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF};
  const std::size_t lengths[] = {1, 1, 2, 2, 3, 3, 3, 3, 4, 4};
  for (std::size_t i = 0; i < std::size(edges); ++i) {
    const Utf8Bytes encoded = encodeUtf8(edges[i]);
    EXPECT_EQ(encoded.size, lengths[i]) << "U+" << std::hex << std::uint32_t{edges[i]};
    const Utf8Read r = readUtf8(encoded.view());
    EXPECT_EQ(r.status, Status::Complete);
    EXPECT_EQ(r.codePoint, edges[i]);
    EXPECT_EQ(r.length, lengths[i]);
  }
  EXPECT_EQ(encodeUtf8(U'\U0001F600').view(), "\xF0\x9F\x98\x80");
}

struct ReadCase {
  std::string_view bytes;
  Status status;
  std::size_t length;
};

class Utf8Reads : public ::testing::TestWithParam<ReadCase> {};

// A broken character is as long as the part that could still have begun
// one, so the byte that broke it is read again on its own.
TEST_P(Utf8Reads, TellsBrokenFromUnfinished) {
  const Utf8Read r = readUtf8(GetParam().bytes);
  EXPECT_EQ(r.status, GetParam().status) << testing::PrintToString(GetParam().bytes);
  EXPECT_EQ(r.length, GetParam().length) << testing::PrintToString(GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Reads,
    ::testing::Values(
        ReadCase{"\xC3\xA9z", Status::Complete, 2}, ReadCase{"\xC3", Status::Incomplete, 0},
        ReadCase{"\xF0\x9F\x98", Status::Incomplete, 0}, ReadCase{"\x80", Status::Invalid, 1},
        ReadCase{"\xC0\x80", Status::Invalid, 1},          // overlong
        ReadCase{"\xC1\xBF", Status::Invalid, 1},          // overlong
        ReadCase{"\xE0\x9F\xBF", Status::Invalid, 1},      // overlong
        ReadCase{"\xF0\x8F\xBF\xBF", Status::Invalid, 1},  // overlong
        ReadCase{"\xED\xA0\x80", Status::Invalid, 1},      // surrogate
        ReadCase{"\xF4\x90\x80\x80", Status::Invalid, 1},  // past U+10FFFF
        ReadCase{"\xF5\x80\x80\x80", Status::Invalid, 1}, ReadCase{"\xFF", Status::Invalid, 1},
        ReadCase{"\xC3(", Status::Invalid, 1}, ReadCase{"\xE2\x82(", Status::Invalid, 2},
        ReadCase{"\xF0\x9F\x98(", Status::Invalid, 3}));

// A character's bytes as names are split: a lead and its continuations,
// and a stray continuation byte with those after it, so none is lost.
TEST(CharacterLength, TakesTheContinuationBytesAfterTheFirst) {
  EXPECT_EQ(characterLength("ab"), 1u);
  EXPECT_EQ(characterLength("\xc3\xa9x"), 2u);
  EXPECT_EQ(characterLength("\xe2\x82\xac"), 3u);
  EXPECT_EQ(characterLength("\xe2\x82"), 2u);  // cut short
  EXPECT_EQ(characterLength("\x80\x80x"), 2u);
}

}  // namespace
}  // namespace pelmora
