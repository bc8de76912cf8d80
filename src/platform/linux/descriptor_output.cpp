/*
 * Text gathers in buffer_ and leaves through drain, which hands it to send, the one place that
 * writes and records a failure. An output with a partner bypasses the buffer, so its held_ stays
 * 0. The destructor drains too, but drops the result.
 */
#include "platform/linux/descriptor_output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/write_all.hpp"

namespace pelmora {

DescriptorOutput::DescriptorOutput(int fd, DescriptorOutput* flushedFirst)
    : fd_(fd), flushedFirst_(flushedFirst), lineBuffered_(fd >= 0 && ::isatty(fd) == 1) {}

DescriptorOutput::~DescriptorOutput() {
  drain();
}

// Once a write has failed, nothing more is sent: what follows would reach
// the reader with a gap.
void DescriptorOutput::send(std::string_view bytes) {
  if (bytes.empty() || failed_) return;
  errno = fd_ < 0 ? EBADF : 0;
  if (writeAll(fd_, bytes) != WriteResult::Written) {
    failed_ = true;
    error_ = errno;
  }
}

bool DescriptorOutput::readerGone() {
  return error_ == EPIPE;
}

bool DescriptorOutput::drain() {
  const std::string_view pending(buffer_.data(), held_);
  held_ = 0;
  send(pending);
  return !failed_;
}

void DescriptorOutput::write(std::string_view text) {
  if (flushedFirst_ != nullptr) {
    flushedFirst_->flush();
    send(text);
    return;
  }
  // With 100 bytes held, a text of 4000 exceeds the 3996 left, so the 100 go out first and order
  // is kept; a text of 4096 or more then skips the buffer.
  if (text.size() > buffer_.size() - held_) drain();
  if (text.size() >= buffer_.size()) {
    send(text);
    return;
  }
  std::memcpy(buffer_.data() + held_, text.data(), text.size());
  held_ += text.size();
  if (lineBuffered_ && text.find('\n') != std::string_view::npos) drain();
}

bool DescriptorOutput::flush() {
  return drain();
}

DescriptorStreams::DescriptorStreams(bool outputClosed)
    : out_(outputClosed ? -1 : STDOUT_FILENO), err_(STDERR_FILENO, &out_) {}

}  // namespace pelmora
