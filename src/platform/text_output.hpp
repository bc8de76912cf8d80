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
  // Once the text could not be delivered: the system's code for why (errno,
  // or GetLastError on Windows), for FileSystem::errorText to put in words;
  // 0 where the system told none.
  virtual int failureCode() { return 0; }
  // Once the text could not be delivered: whether that was because its
  // reader had gone, as a pipe whose other end was closed tells it.
  virtual bool readerGone() { return false; }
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
