#pragma once

#include <string_view>

#include "platform/text_output.hpp"

namespace pelmora {

// Text with Windows' line ends: each line feed goes out as CR LF, so that
// a file or a pipe gets what every Windows program reads as lines (a
// console shows either alike). Each piece is passed on in one write, so
// that a line is never torn in two.
class LineEndOutput : public TextOutput {
 public:
  explicit LineEndOutput(TextOutput& to) : to_(to) {}

  void write(std::string_view text) override;
  bool flush() override { return to_.flush(); }
  int failureCode() override { return to_.failureCode(); }
  bool readerGone() override { return to_.readerGone(); }

 private:
  TextOutput& to_;
};

}  // namespace pelmora
