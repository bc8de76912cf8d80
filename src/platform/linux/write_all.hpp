#pragma once

#include <string_view>

namespace pelmora {

enum class WriteResult {
  Written,  // every byte
  Refused,  // the descriptor failed the write
  GivenUp,  // a signal that asks the program to end cut the write short
};

// Writes every byte unless the descriptor refuses, and tells which. A write
// that a signal cuts short is taken up where it stopped, unless `endAsked`
// says that the signal asks the program to end: then the rest is dropped,
// so that a reader who takes nothing (a full pipe that nobody reads, a
// terminal held by flow control) cannot keep the program from its end. The
// console ignores the answer, since output that cannot be delivered is not
// noticed there.
WriteResult writeAll(int fd, std::string_view bytes, bool (*endAsked)() = nullptr);

}  // namespace pelmora
