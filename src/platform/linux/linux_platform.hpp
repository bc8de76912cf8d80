#pragma once

#include "platform/linux/monotonic_clock.hpp"
#include "platform/linux/posix_file_system.hpp"
#include "platform/linux/posix_process.hpp"
#include "platform/linux/posix_streams.hpp"
#include "platform/linux/signal_events.hpp"
#include "platform/linux/terminal_device.hpp"
#include "platform/linux/terminal_display.hpp"
#include "platform/linux/terminal_keyboard.hpp"
#include "platform/platform.hpp"

namespace pelmora {

// The platform's pieces on Linux, wired to each other: one per process.
// The signal handlers come first of all, so that nothing the program
// changes on the terminal can outlive a crash or a signal.
class LinuxPlatform {
 public:
  LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  const Platform& platform() const { return platform_; }
  FileSystem& fileSystem() { return fileSystem_; }

 private:
  SignalEvents signals_;
  TerminalDevice terminal_;
  TerminalDisplay display_;
  MonotonicClock clock_;
  TerminalKeyboard keyboard_;
  PosixStreams streams_;
  PosixFileSystem fileSystem_;
  PosixProcess process_;
  Platform platform_;
};

}  // namespace pelmora
