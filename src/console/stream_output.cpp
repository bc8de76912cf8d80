#include "console/stream_output.hpp"

namespace pelmora {

// Room for a whole screen from the start; more is taken only if a long
// reply's echo needs it, so that a short run touches no memory it never uses.
StreamOutput::StreamOutput(StandardStreams& streams) : streams_(streams) {
  pending_.reserve(ScreenSize);
}

// Input that is refused without end (a pipe of letters that never ends a
// reply) beeps without end: what is gathered goes out whenever it would pass
// the capacity, so that memory stays the same however long that goes on.
void StreamOutput::append(std::string_view bytes) {
  if (pending_.size() + bytes.size() > Capacity) flush();
  if (bytes.size() > Capacity) {
    streams_.writeOutput(bytes);
    return;
  }
  pending_ += bytes;
}

void StreamOutput::write(std::string_view text) {
  append(text);
  column_ += static_cast<int>(text.size());
}

void StreamOutput::lineBreak() {
  append("\r\n");
  column_ = 1;
}

void StreamOutput::flush() {
  if (pending_.empty()) return;
  streams_.writeOutput(pending_);
  pending_.clear();
}

}  // namespace pelmora
