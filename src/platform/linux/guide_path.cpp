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

}  // namespace

std::string installedGuidePath() {
  std::string folder = programFolder();
  std::string bin(1, '/');
  bin.append(BinFolder);
  if (DocFolder.starts_with('/') || !folder.ends_with(bin)) return std::string(ConfiguredGuide);
  std::string guide = folder.erase(folder.size() - bin.size());
  guide.append(1, '/').append(DocFolder).append("/PELMORA.TXT");
  return ::access(guide.c_str(), F_OK) == 0 ? guide : std::string(ConfiguredGuide);
}

}  // namespace pelmora
