#pragma once

#include <string_view>

namespace pelmora {

// Text for a reader, as the command-line forms write it to standard output
// and error. The library's streams are not used for this: they would bring
// their whole locale machinery into the program and set part of it up at
// every start, the dialogue's included.
class TextOutput {
 public:
  virtual ~TextOutput() = default;

  virtual void write(std::string_view text) = 0;
  // Delivers what is held back; false once any of the text could not be
  // delivered.
  virtual bool flush() = 0;
};

inline TextOutput& operator<<(TextOutput& out, std::string_view text) {
  out.write(text);
  return out;
}

inline TextOutput& operator<<(TextOutput& out, char c) {
  out.write(std::string_view(&c, 1));
  return out;
}

}  // namespace pelmora
