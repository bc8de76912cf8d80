// Stands in for the DOS names until their module is built: every entry is
// named by its host name with a-z upper-cased, aliases left out. The build
// drops this file as soon as dos_names.cpp is there.

#include <algorithm>

#include "mapfile/dos_names.hpp"

namespace pelmora {

std::vector<DosNamedEntry> dosNamesOf(std::vector<std::string> hostNames) {
  std::sort(hostNames.begin(), hostNames.end());
  std::vector<DosNamedEntry> named;
  for (std::string& host : hostNames) {
    std::string dos = host;
    for (char& c : dos) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    named.push_back({std::move(host), std::move(dos)});
  }
  return named;
}

}  // namespace pelmora
