#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/text_output.hpp"

namespace pelmora {

// Output to a file descriptor through a buffer of its own: what is written
// goes out when the buffer fills, on a flush, at each line's end when the
// descriptor is a terminal, and at the end. Output given another to flush
// first is unbuffered and keeps its order with that one, as standard error
// does with standard output. A failed write fails every later flush. A
// descriptor below 0, one that was never there, fails the first write as a
// closed one does: output that nothing was written to has lost nothing.
class DescriptorOutput : public TextOutput {
 public:
  explicit DescriptorOutput(int fd, DescriptorOutput* flushedFirst = nullptr);
  ~DescriptorOutput() override;
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  void write(std::string_view text) override;
  bool flush() override;
  int failureCode() override { return error_; }
  bool readerGone() override;

 private:
  void send(std::string_view bytes);
  bool drain();

  int fd_;
  DescriptorOutput* flushedFirst_;
  bool lineBuffered_;
  bool failed_ = false;
  int error_ = 0;  // errno of the write that failed
  std::size_t held_ = 0;
  std::array<char, 4096> buffer_;  // only the first held_ bytes are set
};

// Standard output and standard error, made only where they are used.
class DescriptorStreams {
 public:
  // `outputClosed`: standard output was closed when the program started, so
  // that whatever is written to it fails.
  explicit DescriptorStreams(bool outputClosed = false);

  TextOutput& out() { return out_; }
  TextOutput& err() { return err_; }

 private:
  DescriptorOutput out_;
  DescriptorOutput err_;
};

}  // namespace pelmora
