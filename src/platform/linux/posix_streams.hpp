#pragma once

#include <array>

#include "platform/standard_streams.hpp"

namespace pelmora {

// Standard input and output on descriptors 0 and 1.
class PosixStreams : public StandardStreams {
 public:
  PosixStreams();
  bool inputIsConsole() const override { return inputIsConsole_; }
  bool outputIsConsole() const override { return outputIsConsole_; }
  std::optional<std::uint8_t> readInputByte() override;
  void writeOutput(std::string_view bytes) override;

 private:
  bool inputIsConsole_;
  bool outputIsConsole_;
  // Redirected input is taken a block at a time and handed out byte by byte.
  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
};

}  // namespace pelmora
