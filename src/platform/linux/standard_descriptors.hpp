#pragma once

namespace pelmora {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Called
// first of all: a closed one would otherwise be taken by the next thing the
// program opens (the signal pipe, the map), which would then be read or
// written as standard input or output. Tells which were closed: output
// sent to a standard output that was closed never reached anyone.
struct ClosedStandardDescriptors {
  bool input = false;
  bool output = false;
  bool error = false;
};
ClosedStandardDescriptors openClosedStandardDescriptors();

}  // namespace pelmora
