#pragma once

#include <string_view>

namespace pelmora {

// Writes every byte unless the descriptor refuses; errors are not reported,
// since output that cannot be delivered is not noticed.
void writeAll(int fd, std::string_view bytes);

}  // namespace pelmora
