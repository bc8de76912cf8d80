#include "mapfile/code_page_text.hpp"

#include <array>
#include <cstdint>

#include "platform/code_page_437.hpp"
#include "platform/utf8.hpp"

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

// Most names are ASCII: a byte below 127 is its own code and character.
bool isPlainAscii(char c) {
  return static_cast<unsigned char>(c) < 127;
}

}  // namespace

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (isPlainAscii(c)) {
      out += c;
    } else {
      out += encodeUtf8(codePointOf(static_cast<std::uint8_t>(c))).view();
    }
  }
  return out;
}

std::optional<std::string> utf8ToCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Broken UTF-8, an overlong form included, matches no name: no name can
  // slip an ASCII character past a comparison in disguise.
  while (!text.empty()) {
    if (isPlainAscii(text.front())) {
      out += text.front();
      text.remove_prefix(1);
      continue;
    }
    const Utf8Read r = readUtf8(text);
    if (r.status != Utf8Read::Status::Complete) return std::nullopt;
    const std::optional<std::uint8_t> code = codeOf(r.codePoint);
    if (!code) return std::nullopt;
    out += static_cast<char>(*code);
    text.remove_prefix(r.length);
  }
  return out;
}

std::string cp437Spelling(std::string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    if (isPlainAscii(text.front())) {
      out += text.front();
      text.remove_prefix(1);
      continue;
    }
    const Utf8Read r = readUtf8(text);
    const std::optional<std::uint8_t> code =
        r.status == Utf8Read::Status::Complete ? codeOf(r.codePoint) : std::nullopt;
    out += code ? static_cast<char>(*code) : replacement;
    // An incomplete character at the end is the rest of the text.
    text.remove_prefix(r.status == Utf8Read::Status::Incomplete ? text.size() : r.length);
  }
  return out;
}

}  // namespace pelmora
