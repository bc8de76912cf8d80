#include "mapfile/open_target.hpp"

namespace pelmora {

// Until names are resolved, the typed name is opened as it stands, relative
// to the working directory.
OpenTarget resolveOpenTarget(std::string_view typed, FileSystem&) {
  return OpenTarget{std::nullopt, std::string(typed), std::string(typed)};
}

}  // namespace pelmora
