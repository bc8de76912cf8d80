#pragma once

#include "platform/linux/posix_file_system.hpp"

namespace pelmora {

// The file system of the command-line forms, whose signals all do what they
// do by default: a signal that would end the program and comes while a
// change is being written is kept until the write is done, and then ends
// the program as it would have. Nothing is asked of the system for each
// write: a batch over a pack writes thousands, and blocking the signals
// around each would cost two calls apiece.
class CommandFileSystem : public PosixFileSystem {
 public:
  // Installs the handlers; there is one of these per process.
  CommandFileSystem();
  CommandFileSystem(const CommandFileSystem&) = delete;
  CommandFileSystem& operator=(const CommandFileSystem&) = delete;

  void withEndsHeld(const std::function<void()>& step) override;
};

}  // namespace pelmora
