/*
 * Copies the program into a new folder open to other users when the child will change its user,
 * and otherwise keeps the path as given.
 */
#include "e2e/program_for_nobody.hpp"

#include <filesystem>

namespace pelmora::e2e {

ProgramForNobody::ProgramForNobody(const std::string& program, bool changesUser) : path_(program) {
  if (!changesUser) return;
  namespace fs = std::filesystem;
  constexpr fs::perms Reachable = fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec;
  folder_ = std::make_unique<testing::TempFolder>();
  const fs::path copy = folder_->path() / fs::path(program).filename();
  fs::copy_file(program, copy);
  // Both need opening: the folder to be entered, the copy to be executed.
  fs::permissions(folder_->path(), Reachable);
  fs::permissions(copy, Reachable);
  path_ = copy.string();
}

}  // namespace pelmora::e2e
