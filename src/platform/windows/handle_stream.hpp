#pragma once

#include <windows.h>

#include <array>
#include <ostream>
#include <streambuf>

namespace pelmora {

// An output stream straight onto a system handle (standard output or
// error), bytes unchanged: no line-end translation and no runtime buffer of
// its own beyond one line's worth, written out at every flush.
class HandleStreamBuffer : public std::streambuf {
 public:
  explicit HandleStreamBuffer(HANDLE handle);
  ~HandleStreamBuffer() override { sync(); }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  HANDLE handle_;
  std::array<char, 512> buffer_{};
};

class HandleStream : public std::ostream {
 public:
  explicit HandleStream(HANDLE handle) : std::ostream(&buffer_), buffer_(handle) {}

 private:
  HandleStreamBuffer buffer_;
};

}  // namespace pelmora
