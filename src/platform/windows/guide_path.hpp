#pragma once

#include <string>

namespace pelmora {

// Where PELMORA.TXT is: the zip holds it beside pelmora.exe.
std::string installedGuidePath();

}  // namespace pelmora
