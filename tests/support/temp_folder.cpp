#include "support/temp_folder.hpp"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace pelmora::testing {

// The folder's name is a short one of eight characters: a typed name that
// leads through it resolves to the same spelling and finds it, where a long
// name would be folded into 8.3 form and could find a sibling folded alike.
TempFolder::TempFolder() {
  std::random_device random;
  do {
    char name[9];
    std::snprintf(name, sizeof name, "pm%06x", static_cast<unsigned>(random() & 0xFFFFFF));
    path_ = std::filesystem::temp_directory_path() / name;
  } while (!std::filesystem::create_directory(path_));
  // Canonical, so that it compares equal to what a program's getcwd reports.
  path_ = std::filesystem::canonical(path_);
}

namespace {

// A test may leave a folder that its owner may not list or enter: the owner
// takes those rights back, so that the folder can be removed also when the
// tests do not run as root.
void giveOwnerAccess(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (fs::directory_iterator it(folder, ignored), end; it != end; it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) giveOwnerAccess(it->path());
  }
}

}  // namespace

TempFolder::~TempFolder() {
  std::error_code ignored;
  giveOwnerAccess(path_);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ / name, std::ios::binary) << bytes;
  return file(name);
}

std::string TempFolder::copyMap(const std::string& name, const std::string& as) const {
  const std::filesystem::path to = path_ / (as.empty() ? name : as);
  std::filesystem::copy_file(std::filesystem::path(PELMORA_MAPS_DIR) / name, to);
  std::filesystem::permissions(to, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  return to.string();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace pelmora::testing
