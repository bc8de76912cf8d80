#pragma once

#include <string>
#include <string_view>

namespace pelmora::windows {

// Host names travel through the core as UTF-8; the system's wide calls take
// and give UTF-16. Bytes that are no UTF-8 become U+FFFD, which names no
// file, so such a name is simply not found.
std::wstring widened(std::string_view utf8);
std::string narrowed(std::wstring_view utf16);

}  // namespace pelmora::windows
