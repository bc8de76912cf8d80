#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pelmora::cp437 {

// The Unicode code point of the glyph that a PC text console shows for the
// 8-bit character `code`: control codes included (3 is a heart, 127 a house),
// so that a terminal never takes a character of the reply for a control.
// Code 0 shows as a blank.
char32_t glyph(std::uint8_t code);

// The same glyph as UTF-8 bytes, ready to be written to a terminal.
std::string_view glyphUtf8(std::uint8_t code);

// The character whose glyph is `codePoint`, if code page 437 has one. A blank
// is 32, never 0; a few look-alikes that keyboards produce instead of the
// code page's own characters (Greek small mu for the micro sign, and so on)
// are accepted as well.
std::optional<std::uint8_t> codeFor(char32_t codePoint);

// The character `codePoint` as text spells it, if code page 437 has it:
// below 127 every code is itself, controls included, and above only the code
// page's own characters count, neither the pictures that the console shows
// for control codes nor look-alikes. Text written in it and read back is the
// same text.
std::optional<std::uint8_t> exactCodeFor(char32_t codePoint);

}  // namespace pelmora::cp437
