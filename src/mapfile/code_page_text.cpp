#include "mapfile/code_page_text.hpp"

#include <cstdint>

#include "platform/cp437.hpp"
#include "platform/utf8.hpp"

namespace pelmora {

namespace {

// Most names are ASCII: a byte below 127 is its own code and character. From
// 127 up, a code's character in a name is the glyph that the console shows.
bool isPlainAscii(char c) {
  return static_cast<unsigned char>(c) < 127;
}

// The code page spelling of a UTF-8 text, with `replacement` for each
// character that the code page lacks and each stretch of broken UTF-8;
// without a replacement, nothing at the first of them.
std::optional<std::string> spelling(std::string_view text, std::optional<char> replacement) {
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
        r.status == Utf8Read::Status::Complete ? cp437::exactCodeFor(r.codePoint) : std::nullopt;
    if (!code && !replacement) return std::nullopt;
    out += code ? static_cast<char>(*code) : *replacement;
    // An incomplete character at the end is the rest of the text.
    text.remove_prefix(r.status == Utf8Read::Status::Incomplete ? text.size() : r.length);
  }
  return out;
}

}  // namespace

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (isPlainAscii(c)) {
      out += c;
    } else {
      out += cp437::glyphUtf8(static_cast<std::uint8_t>(c));
    }
  }
  return out;
}

std::optional<std::string> utf8ToCp437(std::string_view text) {
  // Broken UTF-8, an overlong form included, matches no name: no name can
  // slip an ASCII character past a comparison in disguise.
  return spelling(text, std::nullopt);
}

std::string cp437Spelling(std::string_view text, char replacement) {
  return *spelling(text, replacement);
}

}  // namespace pelmora
