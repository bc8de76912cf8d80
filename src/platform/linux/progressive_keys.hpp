#pragma once

#include "platform/linux/control_sequence.hpp"
#include "platform/linux/decoded_input.hpp"

namespace pelmora {

// The keys of the progressive keyboard protocol's
//   CSI key:shifted key:base layout key ; modifiers:event type ; text u
// for any of its flags: releases are dropped, repeats are keys, Shift, Ctrl
// and Alt pressed alone are KeyCode::Modifier, and text keys become the
// characters that a PC keyboard types for them (Ctrl-C is 3, Ctrl-Enter 10).
InputEvents progressiveKeys(const ControlSequence& seq);

}  // namespace pelmora
