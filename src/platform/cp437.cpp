#include "platform/cp437.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/utf8.hpp"

namespace pelmora::cp437 {

namespace {

// The glyphs of code page 437, the PC console's, as Unicode code points.
// Codes 0 to 31 show the console's pictures, not the controls, and code 0 a
// blank; 32 to 126 are ASCII.
constexpr std::array<char32_t, 32> LowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
};

// 127 is a house.
constexpr char32_t House = 0x2302;

// Codes 128 to 255: accented letters, currency, box drawing, shades, Greek
// letters and mathematical signs.
constexpr std::array<char32_t, 128> High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

constexpr char32_t glyphOf(std::uint8_t code) {
  if (code < LowGlyphs.size()) return LowGlyphs[code];
  if (code < 127) return code;
  if (code == 127) return House;
  return High[code - 128];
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

std::optional<std::uint8_t> exactCodeFor(char32_t codePoint) {
  if (codePoint < 127) return static_cast<std::uint8_t>(codePoint);
  const std::optional<std::uint8_t> code = codeFor(codePoint);
  if (!code || *code < 127 || glyphOf(*code) != codePoint) return std::nullopt;
  return code;
}

}  // namespace pelmora::cp437
