#pragma once

#include "platform/linux/monotonic_clock.hpp"
#include "platform/linux/posix_file_system.hpp"
#include "platform/linux/posix_process.hpp"
#include "platform/linux/posix_streams.hpp"
#include "platform/linux/terminal_display.hpp"
#include "platform/linux/terminal_keyboard.hpp"
#include "platform/linux/terminal_session.hpp"
#include "platform/platform.hpp"

namespace pelmora {

// The platform's pieces on Linux, wired to each other: one per process.
// The terminal session comes first of all: its signal handlers are there
// before anything the program changes on the terminal, so that no change
// can outlive a crash or a signal.
class LinuxPlatform {
 public:
  LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  const Platform& platform() const { return platform_; }
  FileSystem& fileSystem() { return fileSystem_; }

 private:
  MonotonicClock clock_;
  TerminalSession session_;
  TerminalDisplay display_;
  TerminalKeyboard keyboard_;
  PosixStreams streams_;
  PosixFileSystem fileSystem_;
  PosixProcess process_;
  Platform platform_;
};

}  // namespace pelmora
