#pragma once

#include <string>

namespace pelmora {

// What a picture drawn on standard output needs to know of it, as the
// platform found it at the start: whether it is a terminal, the size that
// terminal reports (0 where it tells none), and the environment's words on
// colour and width, as set (empty where unset).
struct OutputTerminal {
  bool isTerminal = false;
  int width = 0;
  int height = 0;
  bool noColor = false;  // NO_COLOR is set, to anything
  std::string term;
  std::string colorTerm;
  std::string columns;
  std::string lines;
};

}  // namespace pelmora
