#pragma once

#include <string>

namespace pelmora {

// What keeps the program from starting at all, found before it has changed
// anything of the terminal: the program tells it and ends with status 1,
// rather than run without a way to be ended or stopped as it should be.
struct StartFailure {
  std::string reason;
};

}  // namespace pelmora
