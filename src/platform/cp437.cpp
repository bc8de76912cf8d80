#include "platform/cp437.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/code_page_437.hpp"
#include "platform/utf8.hpp"

namespace pelmora::cp437 {

namespace {

// Codes 0 to 31 and 127 show the console's pictures, not the controls; code
// 0 is a blank. 32 to 126 are ASCII.
constexpr std::array<char32_t, 32> LowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
};

constexpr char32_t glyphOf(std::uint8_t code) {
  if (code < LowGlyphs.size()) return LowGlyphs[code];
  if (code < 127) return code;
  if (code == 127) return codepage::House;
  return codepage::High[code - 128];
}

constexpr std::array<Utf8Bytes, 256> EncodedGlyphs = [] {
  std::array<Utf8Bytes, 256> t{};
  for (std::size_t code = 0; code < t.size(); ++code) {
    t[code] = encodeUtf8(glyphOf(static_cast<std::uint8_t>(code)));
  }
  return t;
}();

using Entry = std::pair<char32_t, std::uint8_t>;

// Characters that keyboards and input methods type where the code page has a
// look-alike of its own.
constexpr std::array<Entry, 5> LookAlikes = {{
    {0x03B2, 0xE1},  // Greek small beta for the sharp s
    {0x03BC, 0xE6},  // Greek small mu for the micro sign
    {0x2126, 0xEA},  // ohm sign for capital omega
    {0x2205, 0xED},  // empty set for small phi
    {0x2208, 0xEE},  // element of for small epsilon
}};

// Every glyph but the blank of code 0 (the blank is 32), sorted by code
// point for a binary search.
constexpr auto ReverseTable = [] {
  std::array<Entry, 255 + LookAlikes.size()> t{};
  std::size_t n = 0;
  for (int code = 1; code < 256; ++code) {
    t[n++] = {glyphOf(static_cast<std::uint8_t>(code)), static_cast<std::uint8_t>(code)};
  }
  for (const Entry& e : LookAlikes) t[n++] = e;
  std::sort(t.begin(), t.end());
  return t;
}();

}  // namespace

char32_t glyph(std::uint8_t code) {
  return glyphOf(code);
}

std::string_view glyphUtf8(std::uint8_t code) {
  return EncodedGlyphs[code].view();
}

std::optional<std::uint8_t> codeFor(char32_t codePoint) {
  const auto it = std::lower_bound(ReverseTable.begin(), ReverseTable.end(), codePoint,
                                   [](const Entry& e, char32_t cp) { return e.first < cp; });
  if (it == ReverseTable.end() || it->first != codePoint) return std::nullopt;
  return it->second;
}

}  // namespace pelmora::cp437
