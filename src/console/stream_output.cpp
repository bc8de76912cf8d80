#include "console/stream_output.hpp"

namespace pelmora {

void StreamOutput::write(std::string_view text) {
  if (text.empty()) return;
  streams_.writeOutput(text);
  column_ += static_cast<int>(text.size());
}

void StreamOutput::lineBreak() {
  streams_.writeOutput("\r\n");
  column_ = 1;
}

}  // namespace pelmora
