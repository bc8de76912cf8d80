#pragma once

#include <cstddef>
#include <string_view>

namespace pelmora {

// The process's standard input and output, as raw bytes.
class StandardStreams {
 public:
  virtual ~StandardStreams() = default;

  virtual bool inputIsConsole() const = 0;
  virtual bool outputIsConsole() const = 0;
  // Standard input is read ahead a block at a time, so that a reader of
  // many bytes takes them without a call for each: the bytes read already
  // and not yet taken, the taking of the first `count` of them, and, once
  // they are all taken, the reading of more, which may wait. A read brings
  // nothing once the input has ended, or when a signal or a key press came
  // first (then inputEnded() says which).
  virtual std::string_view bufferedInput() const = 0;
  virtual void takeBufferedInput(std::size_t count) = 0;
  virtual void readInput() = 0;
  virtual bool inputEnded() const = 0;
  // Errors are ignored: output that cannot be delivered is not noticed.
  virtual void writeOutput(std::string_view bytes) = 0;
  // One line on standard error, ended as the system ends lines there.
  virtual void writeErrorLine(std::string_view line) = 0;
};

}  // namespace pelmora
