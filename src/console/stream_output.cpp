#include "console/stream_output.hpp"

namespace pelmora {

void StreamOutput::write(std::string_view text) {
  pending_ += text;
  column_ += static_cast<int>(text.size());
}

void StreamOutput::lineBreak() {
  pending_ += "\r\n";
  column_ = 1;
}

void StreamOutput::flush() {
  if (pending_.empty()) return;
  streams_.writeOutput(pending_);
  pending_.clear();
}

}  // namespace pelmora
