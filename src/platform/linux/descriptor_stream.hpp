#pragma once

#include <array>
#include <ostream>
#include <streambuf>

namespace pelmora {

// Output to a file descriptor through a buffer of its own: what is written
// goes out when the buffer fills, on a flush, at each line's end when the
// descriptor is a terminal, and at the end. A failed write fails the stream.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd);
  ~DescriptorBuffer() override;
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool drain();

  int fd_;
  bool lineBuffered_;
  bool failed_ = false;
  std::array<char, 4096> buffer_{};
};

// Standard output and standard error as C++ streams, made only where they
// are used: the library's own std::cout and std::cerr would be set up, with
// their locale, at every start of the program, the dialogue's included.
// Error output is unbuffered and flushes standard output first, as std::cerr
// does.
class DescriptorStreams {
 public:
  DescriptorStreams();

  std::ostream& out() { return out_; }
  std::ostream& err() { return err_; }

 private:
  DescriptorBuffer outBuffer_;
  DescriptorBuffer errBuffer_;
  std::ostream out_;
  std::ostream err_;
};

}  // namespace pelmora
