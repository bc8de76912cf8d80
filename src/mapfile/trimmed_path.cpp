/*
 * Cuts the run of dots and spaces that ends a path's last name, once every case that must stay
 * whole has returned early.
 */
#include "mapfile/trimmed_path.hpp"

#include <algorithm>
#include <string_view>

#include "mapfile/host_root.hpp"

namespace pelmora {

namespace {

bool asksForNoRewriting(std::string_view path) {
  return path.starts_with("//?/") || path.starts_with("//./");
}

}  // namespace

std::string trimmedAsTheSystemDoes(std::string path, PathForm form) {
  if (form != PathForm::Windows || asksForNoRewriting(path)) return path;
  const std::size_t slash = path.rfind('/');
  const std::size_t start =
      std::max(hostRootLength(path, form), slash == std::string::npos ? 0 : slash + 1);
  const std::string_view name = std::string_view(path).substr(start);
  if (name.find_first_of("*?") != std::string_view::npos) return path;
  // An empty name, left by a closing slash, returns here too.
  if (name.find_first_not_of('.') == std::string_view::npos) return path;
  const std::size_t kept = name.find_last_not_of(". ");
  if (kept == std::string_view::npos) return path;
  // For "dir/a. .", start is 4 and kept 0, so 5 characters stay: "dir/a".
  path.resize(start + kept + 1);
  return path;
}

}  // namespace pelmora
