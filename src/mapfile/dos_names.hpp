#pragma once

#include <string>
#include <vector>

namespace pelmora {

struct DosNamedEntry {
  std::string hostName;  // the host's spelling (UTF-8 on Linux)
  std::string dosName;   // code page 437, upper case, 8.3: "CASTLE~1.PUD"
};

// The DOS name of every entry of one folder, given the host names of all
// its entries ("." and ".." left out) in any order; returned in byte order
// of the host names.
std::vector<DosNamedEntry> dosNamesOf(std::vector<std::string> hostNames);

}  // namespace pelmora
