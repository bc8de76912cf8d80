#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelmora {

// Up to four bytes of one UTF-8 encoded code point, kept in place so that
// tables of encoded characters can be built at compile time.
struct Utf8Bytes {
  std::array<char, 4> bytes{};
  std::uint8_t size = 0;

  constexpr std::string_view view() const { return {bytes.data(), size}; }
};

constexpr Utf8Bytes encodeUtf8(char32_t codePoint) {
  Utf8Bytes out;
  auto put = [&out](std::uint32_t byte) { out.bytes[out.size++] = static_cast<char>(byte); };
  const auto cp = static_cast<std::uint32_t>(codePoint);
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
  return out;
}

// The outcome of reading one character from the front of some UTF-8 bytes.
struct Utf8Read {
  enum class Status : std::uint8_t {
    Complete,    // `codePoint` took `length` bytes
    Incomplete,  // the bytes end inside the character; more may follow
    Invalid,     // the first `length` bytes form no character
  };
  Status status;
  char32_t codePoint = 0;
  std::size_t length = 0;
};

// Reads the character at the front of `bytes` (which must not be empty).
// Overlong forms, surrogates and code points past U+10FFFF are invalid; an
// invalid stretch is as long as the part that could still have begun a
// character, so that the byte which broke it is read again on its own.
Utf8Read readUtf8(std::string_view bytes);

// The bytes of the character at the front of `text` (which must not be
// empty), counted as names are matched and split: its first byte and every
// continuation byte after it, whether or not they make a valid character,
// so that a name that is no UTF-8 still splits somewhere and loses nothing.
constexpr std::size_t characterLength(std::string_view text) {
  std::size_t length = 1;
  while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

}  // namespace pelmora
