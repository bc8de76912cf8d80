#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pelmora {

// The process's standard input and output, as raw bytes.
class StandardStreams {
 public:
  virtual ~StandardStreams() = default;

  virtual bool inputIsConsole() const = 0;
  virtual bool outputIsConsole() const = 0;
  // The next byte of standard input; nothing once it has ended, or when a
  // signal or a key press came first (then inputEnded() says which).
  virtual std::optional<std::uint8_t> readInputByte() = 0;
  virtual bool inputEnded() const = 0;
  // The bytes of standard input read already and not yet taken, and the
  // taking of the first `count` of them: a reader of many bytes takes them
  // without a call for each. Nothing, where input is not read ahead.
  virtual std::string_view bufferedInput() const { return {}; }
  virtual void takeBufferedInput(std::size_t count) { static_cast<void>(count); }
  // Errors are ignored: output that cannot be delivered is not noticed.
  virtual void writeOutput(std::string_view bytes) = 0;
};

}  // namespace pelmora
