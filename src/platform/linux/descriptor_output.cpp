#include "platform/linux/descriptor_output.hpp"

#include <unistd.h>

#include <cstring>

#include "platform/linux/write_all.hpp"

namespace pelmora {

DescriptorOutput::DescriptorOutput(int fd, DescriptorOutput* flushedFirst)
    : fd_(fd), flushedFirst_(flushedFirst), lineBuffered_(::isatty(fd) == 1) {}

DescriptorOutput::~DescriptorOutput() {
  drain();
}

bool DescriptorOutput::drain() {
  const std::string_view pending(buffer_.data(), held_);
  held_ = 0;
  if (!pending.empty() && !failed_ && !writeAll(fd_, pending)) failed_ = true;
  return !failed_;
}

void DescriptorOutput::write(std::string_view text) {
  if (flushedFirst_ != nullptr) {
    flushedFirst_->flush();
    if (!failed_ && !writeAll(fd_, text)) failed_ = true;
    return;
  }
  if (text.size() > buffer_.size() - held_) drain();
  if (text.size() >= buffer_.size()) {
    if (!failed_ && !writeAll(fd_, text)) failed_ = true;
    return;
  }
  std::memcpy(buffer_.data() + held_, text.data(), text.size());
  held_ += text.size();
  if (lineBuffered_ && text.find('\n') != std::string_view::npos) drain();
}

bool DescriptorOutput::flush() {
  return drain();
}

DescriptorStreams::DescriptorStreams() : out_(STDOUT_FILENO), err_(STDERR_FILENO, &out_) {}

}  // namespace pelmora
