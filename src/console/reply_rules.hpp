#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// Takes a typed reply line apart into the one text it stands for: leading
// blanks skipped, a quoted text taken up to its closing quote, an unquoted
// one up to a comma or the end with trailing blanks removed. Nothing may
// follow the value but blanks (after a quote) or the end of the line; a line
// that breaks this is refused (nothing), and the prompt asks again.
std::optional<std::string> takeReplyApart(std::string_view line);

}  // namespace pelmora
