#include "platform/linux/guide_path.hpp"

#include <limits.h>
#include <unistd.h>

#include <string_view>

namespace pelmora {

namespace {

// The install's layout, given by the build: the folders relative to the
// prefix, and the guide's whole path under the configured prefix.
constexpr std::string_view BinFolder = PELMORA_INSTALL_BINDIR;
constexpr std::string_view DocFolder = PELMORA_INSTALL_DOCDIR;
constexpr std::string_view ConfiguredGuide = PELMORA_INSTALL_GUIDE;

std::string programFolder() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path) return std::string();
  const std::string program(path, static_cast<std::size_t>(n));
  return program.substr(0, program.rfind('/'));
}

bool exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

// Where the install's layout puts the guide, seen from the program's
// folder; nothing for a program that is not in such a layout.
std::string guideOfPrefix(std::string folder) {
  std::string bin(1, '/');
  bin.append(BinFolder);
  if (DocFolder.starts_with('/') || !folder.ends_with(bin)) return std::string();
  std::string guide = folder.erase(folder.size() - bin.size());
  return guide.append(1, '/').append(DocFolder).append("/PELMORA.TXT");
}

}  // namespace

// The guide of the install the program belongs to; else the one beside it,
// as in the folder it was built in (make run); else where the build was
// told that it goes.
std::string installedGuidePath() {
  const std::string folder = programFolder();
  const std::string ofPrefix = guideOfPrefix(folder);
  if (!ofPrefix.empty() && exists(ofPrefix)) return ofPrefix;
  const std::string beside = folder + "/PELMORA.TXT";
  if (!folder.empty() && exists(beside)) return beside;
  return std::string(ConfiguredGuide);
}

}  // namespace pelmora
