#include "platform/utf8.hpp"

namespace pelmora {

namespace {

struct LeadByte {
  std::size_t length;  // 0: no character starts with this byte
  char32_t bits;
};

LeadByte leadByte(std::uint8_t b) {
  if (b < 0x80) return {1, b};
  if (b >= 0xC2 && b <= 0xDF) return {2, static_cast<char32_t>(b & 0x1F)};
  if (b >= 0xE0 && b <= 0xEF) return {3, static_cast<char32_t>(b & 0x0F)};
  if (b >= 0xF0 && b <= 0xF4) return {4, static_cast<char32_t>(b & 0x07)};
  return {0, 0};
}

// The range that the second byte must fall in: narrower than 80..BF after the
// leads whose other continuations would be overlong, surrogates or too large.
bool secondByteFits(std::uint8_t lead, std::uint8_t second) {
  switch (lead) {
    case 0xE0:
      return second >= 0xA0 && second <= 0xBF;
    case 0xED:
      return second >= 0x80 && second <= 0x9F;
    case 0xF0:
      return second >= 0x90 && second <= 0xBF;
    case 0xF4:
      return second >= 0x80 && second <= 0x8F;
    default:
      return second >= 0x80 && second <= 0xBF;
  }
}

bool continuationFits(std::uint8_t lead, std::size_t index, std::uint8_t b) {
  if (index == 1) return secondByteFits(lead, b);
  return b >= 0x80 && b <= 0xBF;
}

}  // namespace

Utf8Read readUtf8(std::string_view bytes) {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  const LeadByte start = leadByte(lead);
  if (start.length == 0) return {Utf8Read::Status::Invalid, 0, 1};
  char32_t cp = start.bits;
  for (std::size_t i = 1; i < start.length; ++i) {
    if (i >= bytes.size()) return {Utf8Read::Status::Incomplete, 0, 0};
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (!continuationFits(lead, i, b)) return {Utf8Read::Status::Invalid, 0, i};
    cp = (cp << 6) | (b & 0x3F);
  }
  return {Utf8Read::Status::Complete, cp, start.length};
}

}  // namespace pelmora
