#pragma once

#include "platform/output_terminal.hpp"

namespace pelmora {

// Standard output as the program finds it at its start.
OutputTerminal foundOutputTerminal();

}  // namespace pelmora
