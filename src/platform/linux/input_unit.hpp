#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/linux/decoded_input.hpp"

namespace pelmora {

struct DecodeContext {
  std::uint8_t eraseCharacter = 127;  // what the terminal sends for Backspace
  bool cursorReportExpected = false;
  // Whether an answer in a device control string (ESC P ... ESC \) may
  // come; otherwise ESC P is Alt-P.
  bool deviceStringExpected = false;
};

struct DecodedUnit {
  std::size_t length;  // bytes taken
  InputEvents events;
};

// Decodes the unit at the front of `bytes` (which must not be empty): one
// byte, one UTF-8 character, ESC with a byte or a character (Alt with it),
// or one whole escape sequence. When the bytes end inside a unit, nothing is
// decoded unless `settled` says that no more will join them: then ESC alone
// is the Esc key, ESC [ and ESC O are Alt-[ and Alt-O, and any other
// unfinished piece is one KeyCode::Unknown.
std::optional<DecodedUnit> decodeUnit(std::string_view bytes, bool settled,
                                      const DecodeContext& context);

}  // namespace pelmora
