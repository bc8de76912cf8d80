#pragma once

#include <string_view>

namespace pelmora {

// Writes every byte unless the descriptor refuses, and tells which. The
// console ignores the answer, since output that cannot be delivered is not
// noticed there.
bool writeAll(int fd, std::string_view bytes);

}  // namespace pelmora
