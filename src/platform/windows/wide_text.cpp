/*
 * Converts between UTF-8 and UTF-16 one code point at a time, with U+FFFD standing in for
 * malformed input.
 */
#include "platform/windows/wide_text.hpp"

#include "platform/utf8.hpp"

namespace pelmora::windows {

namespace {

constexpr char32_t Replacement = 0xFFFD;

void appendUtf16(std::wstring& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<wchar_t>(cp);
    return;
  }
  // U+1F600 leaves 0xF600 here: its high ten bits give 0xD83D, its low ten 0xDE00.
  cp -= 0x10000;
  out += static_cast<wchar_t>(0xD800 + (cp >> 10));
  out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
}

}  // namespace

std::wstring widened(std::string_view utf8) {
  std::wstring out;
  while (!utf8.empty()) {
    const Utf8Read read = readUtf8(utf8);
    const bool complete = read.status == Utf8Read::Status::Complete;
    appendUtf16(out, complete ? read.codePoint : Replacement);
    // A read of length zero would never advance, so the rest is dropped and the loop ends.
    utf8.remove_prefix(read.length == 0 ? utf8.size() : read.length);
  }
  return out;
}

std::string narrowed(std::wstring_view utf16) {
  std::string out;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = static_cast<char16_t>(utf16[i]);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size()) {
      const char32_t low = static_cast<char16_t>(utf16[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    // Only an unpaired surrogate is still in this range; a joined pair is at least 0x10000.
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = Replacement;
    out += encodeUtf8(cp).view();
  }
  return out;
}

}  // namespace pelmora::windows
