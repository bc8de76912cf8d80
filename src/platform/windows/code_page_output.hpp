#pragma once

#include <string>
#include <string_view>

#include "platform/text_output.hpp"

namespace pelmora {

// The program's UTF-8 text in a console's code page, for a file or a pipe
// that the console's own tools (type, more, find) will show: each character
// the code page cannot hold is a question mark, with no look-alike put in
// its place. A character whose bytes are torn between two writes is held
// until the rest comes. UTF-8 (65001) passes unchanged.
class CodePageOutput : public TextOutput {
 public:
  CodePageOutput(TextOutput& to, unsigned codePage) : to_(to), codePage_(codePage) {}

  void write(std::string_view text) override;
  bool flush() override;

 private:
  void pass(std::string_view utf8);

  TextOutput& to_;
  unsigned codePage_;
  std::string torn_;
};

}  // namespace pelmora
