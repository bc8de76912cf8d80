#pragma once

#include <string>
#include <string_view>

#include "platform/text_output.hpp"

namespace pelmora::testing {

// Output kept in a string, for reading back what a command wrote.
class StringOutput : public TextOutput {
 public:
  void write(std::string_view text) override { text_ += text; }
  bool flush() override { return true; }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

}  // namespace pelmora::testing
