#pragma once

#include <memory>
#include <string>

#include "support/temp_folder.hpp"

namespace pelmora::e2e {

// The program as the user nobody can start it. Run by root, the child of
// an unprivileged run becomes nobody, who may be unable to enter the
// folders on the way to the build: root's home is private, and so is a
// folder made by mktemp -d. That child starts a copy of the program in a
// folder that anyone may enter, made here and removed with this object
// (once the child has started, it no longer needs the file).
class ProgramForNobody {
 public:
  // Without a change of user the program is used where it is.
  ProgramForNobody(const std::string& program, bool changesUser);

  const std::string& path() const { return path_; }

 private:
  std::unique_ptr<testing::TempFolder> folder_;
  std::string path_;
};

}  // namespace pelmora::e2e
