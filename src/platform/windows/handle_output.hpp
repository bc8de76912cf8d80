#pragma once

#include <windows.h>

#include <string_view>

#include "platform/text_output.hpp"

namespace pelmora {

// Output straight onto a system handle (standard output or error), bytes
// unchanged: no line-end translation, and each piece goes out as it is
// written, so that the two streams keep their order on a console that shows
// both. A failed write fails every later flush.
class HandleOutput : public TextOutput {
 public:
  explicit HandleOutput(HANDLE handle) : handle_(handle) {}

  void write(std::string_view text) override;
  bool flush() override { return !failed_; }
  int failureCode() override { return static_cast<int>(error_); }
  // A pipe whose reader has closed it fails a write with one of these two.
  bool readerGone() override { return error_ == ERROR_NO_DATA || error_ == ERROR_BROKEN_PIPE; }

 private:
  HANDLE handle_;
  bool failed_ = false;
  DWORD error_ = 0;  // GetLastError of the write that failed
};

}  // namespace pelmora
