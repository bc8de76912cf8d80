#pragma once

#include <string>

namespace pelmora {

// Where PELMORA.TXT is installed: beside the program's own prefix (the
// folder above the one the program is in) when it is there, so that a copy
// installed under any prefix names its own guide; else where the build was
// configured to install it.
std::string installedGuidePath();

}  // namespace pelmora
