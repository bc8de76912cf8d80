/*
 * Checks the table that maps the 256 codes of code page 437 to Unicode characters, in both
 * directions and in UTF-8. One loop over every code proves that glyph and codeFor undo each other,
 * while two parameterised tables pin chosen values, which a round trip alone could not, since two
 * swapped glyphs would still pass it. The last test ties glyphUtf8 to glyph by decoding its bytes
 * with readUtf8. The tests share no state, so they can run in any order.
 */
#include "platform/cp437.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/utf8.hpp"

namespace pelmora {
namespace {

// Covers the C0 controls, DEL and the C1 controls. The upper bound matters: U+00A0, the glyph of
// code 255, lies just past 0x9F and counts as printable.
bool isTerminalControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// Every code shows as a printable glyph, so that a reply never sends the
// terminal a control, and every glyph but code 0's blank leads back to its code.
TEST(Cp437, EveryCodeHasItsOwnPrintableGlyph) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const char32_t glyph = cp437::glyph(c);
    EXPECT_FALSE(isTerminalControl(glyph)) << "code " << code;
    // Codes 0 and 32 both show as U+0020, and a lookup can give only one code, so the space leads
    // to 32. An empty result equals no number, so a glyph that codeFor cannot find fails here too.
    EXPECT_EQ(cp437::codeFor(glyph), code == 0 ? 32 : code) << "code " << code;
  }
}

struct GlyphCase {
  std::uint8_t code;
  char32_t glyph;
};

class Cp437Glyphs : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(Cp437Glyphs, ShowsThePcGlyph) {
  EXPECT_EQ(static_cast<std::uint32_t>(cp437::glyph(GetParam().code)),
            static_cast<std::uint32_t>(GetParam().glyph))
      << "code " << int{GetParam().code};
}

INSTANTIATE_TEST_SUITE_P(Cases, Cp437Glyphs,
                         ::testing::Values(GlyphCase{0, U' '}, GlyphCase{1, U'\u263A'},
                                           GlyphCase{3, U'\u2665'}, GlyphCase{7, U'\u2022'},
                                           GlyphCase{8, U'\u25D8'}, GlyphCase{9, U'\u25CB'},
                                           GlyphCase{10, U'\u25D9'}, GlyphCase{13, U'\u266A'},
                                           GlyphCase{20, U'\u00B6'}, GlyphCase{21, U'\u00A7'},
                                           GlyphCase{27, U'\u2190'}, GlyphCase{31, U'\u25BC'},
                                           GlyphCase{' ', U' '}, GlyphCase{'A', U'A'},
                                           GlyphCase{'~', U'~'}, GlyphCase{127, U'\u2302'},
                                           GlyphCase{128, U'\u00C7'}, GlyphCase{130, U'\u00E9'},
                                           GlyphCase{158, U'\u20A7'}, GlyphCase{176, U'\u2591'},
                                           GlyphCase{196, U'\u2500'}, GlyphCase{219, U'\u2588'},
                                           GlyphCase{224, U'\u03B1'}, GlyphCase{225, U'\u00DF'},
                                           GlyphCase{230, U'\u00B5'}, GlyphCase{236, U'\u221E'},
                                           GlyphCase{254, U'\u25A0'}, GlyphCase{255, U'\u00A0'}));

// Lookup is many-to-one: U+03B2 must give 225, although glyph(225) is U+00DF. An empty code means
// that the character has no place in the code page.
struct LookupCase {
  char32_t codePoint;
  std::optional<std::uint8_t> code;
};

class Cp437Lookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(Cp437Lookup, FindsTheCodeOfATypedCharacter) {
  EXPECT_EQ(cp437::codeFor(GetParam().codePoint), GetParam().code)
      << "U+" << std::hex << static_cast<std::uint32_t>(GetParam().codePoint);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Cp437Lookup,
    ::testing::Values(
        // look-alikes that keyboards type
        LookupCase{U'\u03B2', 225}, LookupCase{U'\u03BC', 230}, LookupCase{U'\u2126', 234},
        LookupCase{U'\u2205', 237}, LookupCase{U'\u2208', 238},
        // controls are not glyphs, and most of Unicode is not in the code page
        LookupCase{0x00, std::nullopt}, LookupCase{0x1B, std::nullopt},
        LookupCase{0x7F, std::nullopt}, LookupCase{0x85, std::nullopt},
        LookupCase{U'\u20AC', std::nullopt}, LookupCase{U'\u00C0', std::nullopt},
        LookupCase{0x10FFFF, std::nullopt}, LookupCase{0x110000, std::nullopt}));

TEST(Cp437, GlyphUtf8IsTheGlyphEncoded) {
  EXPECT_EQ(cp437::glyphUtf8(0), " ");
  EXPECT_EQ(cp437::glyphUtf8('A'), "A");
  EXPECT_EQ(cp437::glyphUtf8(3), "\xE2\x99\xA5");
  EXPECT_EQ(cp437::glyphUtf8(127), "\xE2\x8C\x82");
  EXPECT_EQ(cp437::glyphUtf8(130), "\xC3\xA9");
  EXPECT_EQ(cp437::glyphUtf8(255), "\xC2\xA0");
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const std::string_view bytes = cp437::glyphUtf8(c);
    // Stops the test at an empty view, so that readUtf8 is given at least one byte.
    ASSERT_FALSE(bytes.empty()) << "code " << code;
    const Utf8Read r = readUtf8(bytes);
    EXPECT_EQ(r.status, Utf8Read::Status::Complete) << "code " << code;
    // The one character must use up all the bytes; a longer view would hide stray bytes after a
    // correct glyph.
    EXPECT_EQ(r.length, bytes.size()) << "code " << code;
    EXPECT_EQ(r.codePoint, cp437::glyph(c)) << "code " << code;
  }
}

}  // namespace
}  // namespace pelmora
