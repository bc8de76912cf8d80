#pragma once

#include <optional>
#include <string_view>

#include "platform/linux/control_sequence.hpp"
#include "platform/linux/decoded_input.hpp"

namespace pelmora {

// The reply that a sequence is, if it is one. Sequences with a private
// marker are never keys, so every one of them is a reply (the unknown ones
// Other). A cursor position report has the shape of xterm's Shift-F3
// (CSI 1 ; 2 R), so it counts only while the program waits for one.
std::optional<TerminalReply> terminalReply(const ControlSequence& seq, bool cursorReportExpected);

// The reply that a device control string is, given what lies between its
// ESC P and its string terminator. Only the answer to a request for the
// cursor style has a meaning; every other one is Other.
TerminalReply deviceStringReply(std::string_view body);

}  // namespace pelmora
