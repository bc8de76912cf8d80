#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/key.hpp"

namespace pelmora {

// An answer of the terminal to a query that the program sent; these arrive
// among the keys and must never be taken for typing.
struct TerminalReply {
  enum class Kind : std::uint8_t {
    KeyboardFlags,     // CSI ? flags u: the progressive keyboard protocol is there
    DeviceAttributes,  // CSI ? ... c: the answer to the primary device attributes query
    CursorPosition,    // CSI row ; column R
    CursorStyle,       // DCS 1 $ r style SP q ST: the cursor style in force
    Other,             // any other private answer, ignored
  };
  Kind kind = Kind::Other;
  int flags = 0;   // for KeyboardFlags
  int row = 0;     // for CursorPosition, counted from 1
  int column = 0;  // for CursorPosition, counted from 1
  int style = 0;   // for CursorStyle, as DECSCUSR numbers it

  friend bool operator==(const TerminalReply&, const TerminalReply&) = default;
};

// What the terminal's input decodes to: a keystroke or a reply, never both.
struct DecodedInput {
  std::optional<Key> key;
  std::optional<TerminalReply> reply;

  // Not explicit: a key or a reply is an input wherever one is expected.
  DecodedInput(Key k) : key(k) {}
  DecodedInput(TerminalReply r) : reply(r) {}

  friend bool operator==(const DecodedInput&, const DecodedInput&) = default;
};

// What one piece of input stands for; empty when it is dropped (a key release,
// a paste marker).
using InputEvents = std::vector<DecodedInput>;

}  // namespace pelmora
