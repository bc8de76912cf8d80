#pragma once

#include <array>

#include "platform/linux/terminal_session.hpp"
#include "platform/standard_streams.hpp"

namespace pelmora {

// Standard input and output on descriptors 0 and 1. Input is waited for in
// the terminal session, so that a signal is answered while input is slow to
// come, together with the keyboard: a key there ends the wait without a
// byte, so that the break key is read at once however silent the input is.
// The session's terminal also tells whether standard input and output are
// the terminal: the keyboard is standard input, the display standard output,
// exactly when they are. Output that a reader does not take is given up once
// a signal asks the program to end, and all that follows is dropped.
class PosixStreams : public StandardStreams {
 public:
  explicit PosixStreams(TerminalSession& session);
  bool inputIsConsole() const override { return inputIsConsole_; }
  bool outputIsConsole() const override { return outputIsConsole_; }
  void readInput() override;
  bool inputEnded() const override { return ended_ && next_ == filled_; }
  std::string_view bufferedInput() const override;
  void takeBufferedInput(std::size_t count) override;
  void writeOutput(std::string_view bytes) override;
  void writeErrorLine(std::string_view line) override;

 private:
  // Waits for input or a signal; true when input can be read.
  bool awaitInput();

  TerminalSession& session_;
  bool outputGivenUp_ = false;
  bool inputIsConsole_;
  bool outputIsConsole_;
  // Redirected input is taken a block at a time.
  // Left unset: only what a read fills is looked at, and a start need not
  // write pages it may never use.
  std::array<std::uint8_t, 4096> buffer_;
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
};

}  // namespace pelmora
