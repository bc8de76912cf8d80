/*
 * Gathers what standard output is, with its size only when it is a terminal, and the environment
 * variables that describe it.
 */
#include "platform/linux/found_output_terminal.hpp"

#include <unistd.h>

#include <cstdlib>

#include "platform/linux/terminal_size.hpp"

namespace pelmora {

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

OutputTerminal foundOutputTerminal() {
  OutputTerminal output;
  output.isTerminal = ::isatty(STDOUT_FILENO) == 1;
  if (output.isTerminal) {
    const TerminalSize size = terminalSize(STDOUT_FILENO);
    output.width = size.width;
    output.height = size.height;
  }
  // Presence alone counts: NO_COLOR set to an empty string gives true, which variable() could not
  // tell from unset.
  output.noColor = std::getenv("NO_COLOR") != nullptr;
  output.term = variable("TERM");
  output.colorTerm = variable("COLORTERM");
  output.columns = variable("COLUMNS");
  output.lines = variable("LINES");
  return output;
}

}  // namespace pelmora
