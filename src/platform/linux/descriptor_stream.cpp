/*
 * Puts a stream buffer over a descriptor and builds the output and error streams on it. Characters
 * gather in the put area until overflow, xsputn, sync or the destructor calls drain, which writes
 * them out and remembers a failure for good.
 */
#include "platform/linux/descriptor_stream.hpp"

#include <unistd.h>

#include <cstring>
#include <string_view>

#include "platform/linux/write_all.hpp"

namespace pelmora {

DescriptorBuffer::DescriptorBuffer(int fd) : fd_(fd), lineBuffered_(::isatty(fd) == 1) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorBuffer::~DescriptorBuffer() {
  drain();
}

bool DescriptorBuffer::drain() {
  const auto pending = static_cast<std::size_t>(pptr() - pbase());
  // Resets the put area but leaves the bytes in place, so the write below can still read them.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (pending > 0 && !failed_ && !writeAll(fd_, std::string_view(buffer_.data(), pending))) {
    failed_ = true;
  }
  return !failed_;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  // Called with eof there is no character to store, and not_eof returns a value that means
  // success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  if (lineBuffered_ && traits_type::to_char_type(c) == '\n' && !drain()) {
    return traits_type::eof();
  }
  return c;
}

std::streamsize DescriptorBuffer::xsputn(const char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    // 5000 bytes into an empty buffer go as 4096, a drain, then 904.
    if (pptr() == epptr() && !drain()) return done;
    const auto room = static_cast<std::streamsize>(epptr() - pptr());
    const std::streamsize piece = room < n - done ? room : n - done;
    std::memcpy(pptr(), s + done, static_cast<std::size_t>(piece));
    pbump(static_cast<int>(piece));
    done += piece;
  }
  if (lineBuffered_ && std::memchr(s, '\n', static_cast<std::size_t>(n)) != nullptr) drain();
  return done;
}

int DescriptorBuffer::sync() {
  return drain() ? 0 : -1;
}

DescriptorStreams::DescriptorStreams()
    : outBuffer_(STDOUT_FILENO), errBuffer_(STDERR_FILENO), out_(&outBuffer_), err_(&errBuffer_) {
  // unitbuf flushes after each output operation, and the tie flushes out_ before it, so errors
  // appear after earlier output.
  err_.setf(std::ios::unitbuf);
  err_.tie(&out_);
}

}  // namespace pelmora
