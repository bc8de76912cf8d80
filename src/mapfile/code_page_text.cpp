#include "mapfile/code_page_text.hpp"

#include <array>
#include <cstdint>

#include "platform/code_page_437.hpp"

namespace pelmora {

namespace {

char32_t codePointOf(std::uint8_t code) {
  if (code < 127) return code;
  if (code == 127) return codepage::House;
  return codepage::High[code - 128];
}

std::optional<std::uint8_t> codeOf(char32_t codePoint) {
  if (codePoint < 127) return static_cast<std::uint8_t>(codePoint);
  if (codePoint == codepage::House) return std::uint8_t{127};
  for (std::size_t i = 0; i < codepage::High.size(); ++i) {
    if (codepage::High[i] == codePoint) return static_cast<std::uint8_t>(128 + i);
  }
  return std::nullopt;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Every code point of the code page lies below 0x10000.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code point that begins at `at`, moving `at` past it; nothing for bytes
// that are no valid UTF-8 (an overlong form included, so that no name can
// slip an ASCII character past a comparison in disguise).
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<std::uint8_t>(text[at++]);
  if (lead < 0x80) return lead;
  int more = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    more = 1, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3, c = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  for (; more > 0; --more) {
    if (at == text.size()) return std::nullopt;
    const auto next = static_cast<std::uint8_t>(text[at++]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  if (c < least) return std::nullopt;
  return c;
}

}  // namespace

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) appendUtf8(out, codePointOf(static_cast<std::uint8_t>(c)));
  return out;
}

std::optional<std::string> utf8ToCp437(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<char32_t> c = nextCodePoint(text, at);
    const std::optional<std::uint8_t> code = c ? codeOf(*c) : std::nullopt;
    if (!code) return std::nullopt;
    out += static_cast<char>(*code);
  }
  return out;
}

}  // namespace pelmora
