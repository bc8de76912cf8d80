#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/standard_streams.hpp"

namespace pelmora {

// Printed text when standard output is a file, a pipe or another device:
// the characters unchanged, each line ended by carriage return and line feed,
// and no wrapping. The column only serves the fit rule of printing. Text is
// gathered and handed on once per console operation, so that a printed line
// and its line break reach a pipe in one write; never more than `Capacity`
// bytes are held back.
class StreamOutput {
 public:
  static constexpr std::size_t Capacity = 4096;
  static constexpr std::size_t ScreenSize = 80 * 25;

  explicit StreamOutput(StandardStreams& streams);

  int column() const { return column_; }
  void write(std::string_view text);
  void lineBreak();
  void bell() { append("\a"); }
  void flush();

 private:
  void append(std::string_view bytes);

  StandardStreams& streams_;
  int column_ = 1;
  std::string pending_;
};

}  // namespace pelmora
