/*
 * Rewrites text so that control bytes and invalid UTF-8 come out as visible escapes in shell
 * quoting. Both public functions scan with needsQuotes first; quotedText wraps fully printable
 * text itself and hands anything else to shownName. The scan and the writing both rely on
 * safeLength, so they agree on which bytes need an escape.
 */
#include "cli/shown_name.hpp"

#include "platform/utf8.hpp"

namespace pelmora {

namespace {

// How many bytes at the front of `rest` a terminal shows as they are: one
// printable character, or none when the front must be escaped.
std::size_t safeLength(std::string_view rest) {
  const auto byte = static_cast<unsigned char>(rest.front());
  if (byte < 0x20 || byte == 0x7F) return 0;
  if (byte < 0x80) return 1;
  const Utf8Read read = readUtf8(rest);
  if (read.status != Utf8Read::Status::Complete) return 0;
  const bool c1 = read.codePoint >= 0x80 && read.codePoint <= 0x9F;
  // A C1 control is valid UTF-8 but still refused: U+0085 (bytes C2 85) gives 0, and its bytes are
  // then escaped one at a time.
  return c1 ? 0 : read.length;
}

bool needsQuotes(std::string_view name) {
  for (std::string_view rest = name; !rest.empty();) {
    const std::size_t safe = safeLength(rest);
    if (safe == 0) return true;
    rest.remove_prefix(safe);
  }
  return false;
}

void appendEscape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\v':
      out += "\\v";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    case 0x1B:
      out += "\\e";
      return;
    default:
      break;
  }
  constexpr char Hex[] = "0123456789ABCDEF";
  out += "\\x";
  out += Hex[byte >> 4];
  out += Hex[byte & 0xF];
}

}  // namespace

std::string quotedText(std::string_view text) {
  if (needsQuotes(text)) return shownName(text);
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
  out += '\'';
  return out;
}

std::string shownName(std::string_view name) {
  if (!needsQuotes(name)) return std::string(name);
  std::string out;
  bool inPlain = false;
  bool inEscapes = false;
  for (std::string_view rest = name; !rest.empty();) {
    const std::size_t safe = safeLength(rest);
    if (safe == 0) {
      if (inPlain) out += '\'';
      if (!inEscapes) out += "$'";
      inPlain = false;
      inEscapes = true;
      appendEscape(out, static_cast<unsigned char>(rest.front()));
      // Only one byte goes, even from a longer broken sequence, so a printable character right
      // after it is still found.
      rest.remove_prefix(1);
      continue;
    }
    if (inEscapes) out += '\'';
    if (!inPlain) out += '\'';
    inEscapes = false;
    inPlain = true;
    const std::string_view character = rest.substr(0, safe);
    // An apostrophe closes the quotes, is escaped and reopens them, so inPlain stays true.
    out += character == "'" ? std::string_view("'\\''") : character;
    rest.remove_prefix(safe);
  }
  // needsQuotes was true, so at least one byte was handled and exactly one run is open here.
  out += '\'';
  return out;
}

}  // namespace pelmora
