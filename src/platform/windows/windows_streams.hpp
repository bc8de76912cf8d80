#pragma once

#include <windows.h>

#include <array>

#include "platform/standard_streams.hpp"

namespace pelmora {

// Standard input and output through their handles. Each is the console
// when the console accepts GetConsoleMode on it: a file type of "character"
// would also take in NUL and serial ports.
class WindowsStreams : public StandardStreams {
 public:
  // A wait for input from a pipe also watches `interrupt` (signalled while
  // control events are pending), so that Ctrl-C is answered while input is
  // slow to come.
  explicit WindowsStreams(HANDLE interrupt = nullptr);
  bool inputIsConsole() const override { return inputIsConsole_; }
  bool outputIsConsole() const override { return outputIsConsole_; }
  std::string_view bufferedInput() const override;
  void takeBufferedInput(std::size_t count) override;
  void readInput() override;
  bool inputEnded() const override { return ended_ && next_ == filled_; }
  void writeOutput(std::string_view bytes) override;
  void writeErrorLine(std::string_view line) override;

  HANDLE input() const { return input_; }
  HANDLE output() const { return output_; }

 private:
  // Waits for input or an interrupt; true when input can be read.
  bool awaitInput();

  HANDLE interrupt_;
  HANDLE input_;
  HANDLE output_;
  bool inputIsPipe_;
  bool inputIsConsole_;
  bool outputIsConsole_;
  // Redirected input is taken a block at a time.
  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
};

// Whether `handle` is a console's input or screen buffer.
bool isConsole(HANDLE handle);

}  // namespace pelmora
