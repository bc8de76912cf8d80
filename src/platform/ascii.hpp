#pragma once

#include <string>
#include <string_view>

namespace pelmora {

// Case and letters of ASCII alone, whatever the text's encoding: the code
// page's accented letters and the bytes of UTF-8 are left as they are, so
// that these never change a character that is not plain ASCII.

constexpr char upperCased(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char lowerCased(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string upperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = upperCased(c);
  return upper;
}

inline std::string lowerCased(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = lowerCased(c);
  return lower;
}

constexpr bool isAsciiLetterOrDigit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace pelmora
