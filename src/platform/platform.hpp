#pragma once

#include <functional>
#include <string>

#include "platform/display.hpp"
#include "platform/file_system.hpp"
#include "platform/keyboard.hpp"
#include "platform/process.hpp"
#include "platform/standard_streams.hpp"

namespace pelmora {

// Everything the program needs from the system it runs on.
struct Platform {
  Display& display;
  Keyboard& keyboard;
  Clock& clock;
  StandardStreams& streams;
  FileSystem& files;
  Process& process;
  // Where the guide to the error message, PELMORA.TXT, is on this system:
  // asked only once a failure needs it, so that no run pays for the search
  // at its start.
  std::function<std::string()> guidePath;
};

}  // namespace pelmora
