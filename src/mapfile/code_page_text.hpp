#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// Names are typed in the console's code page 437 but the host spells its
// file names in UTF-8. Codes below 127 are ASCII in both; 127 is the house
// glyph that the console shows for it; 128 to 255 are the code page's
// letters, signs and box drawing.
std::string cp437ToUtf8(std::string_view text);

// The code page 437 spelling of a UTF-8 name, or nothing when it holds a
// character that the code page lacks or bytes that are no valid UTF-8.
std::optional<std::string> utf8ToCp437(std::string_view text);

// The code page 437 spelling of a UTF-8 name with `replacement` for each
// character that the code page lacks and each stretch of broken UTF-8.
std::string cp437Spelling(std::string_view text, char replacement);

}  // namespace pelmora
