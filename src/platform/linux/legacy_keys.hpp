#pragma once

#include <optional>

#include "platform/linux/control_sequence.hpp"
#include "platform/linux/decoded_input.hpp"

namespace pelmora {

// The key that a sequence stands for in the encodings that terminals use
// outside the progressive keyboard protocol: xterm and its relatives in both
// cursor key modes (with xterm's modifier parameter), VT100/VT220, rxvt, the
// Linux console, tmux and screen. Nothing when it is none of them.
std::optional<InputEvents> legacyKeys(const ControlSequence& seq);

}  // namespace pelmora
