#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace pelmora::testing {

// A pipe that stands in for the terminal's output: what is written to
// fd() is read back by sent(). Neither end waits, so that a write the pipe
// cannot take shows as a short write, as on a terminal that takes nothing.
class CapturedOutput {
 public:
  CapturedOutput() {
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK) == 0) {
      readEnd_ = ends[0];
      writeEnd_ = ends[1];
    }
  }
  ~CapturedOutput() {
    ::close(readEnd_);
    ::close(writeEnd_);
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  int fd() const { return writeEnd_; }
  // The bytes sent since the last call.
  std::string sent() {
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(readEnd_, buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

 private:
  int readEnd_ = -1;
  int writeEnd_ = -1;
};

}  // namespace pelmora::testing
