#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

struct DosNamedEntry {
  std::string hostName;  // the host's spelling (UTF-8 on Linux)
  std::string dosName;   // code page 437, upper case, 8.3: "CASTLE~1.PUD"
};

// The DOS name of every entry of one folder, given the host names of all its
// entries ("." and ".." left out) in any order; returned in byte order of the
// host names. A name that upper-cases to a valid 8.3 name keeps that form;
// every other entry, and every case twin after the first, gets an alias of
// the basis's first letters, "~N" and the extension, with N the smallest
// number that no other entry of the folder holds.
std::vector<DosNamedEntry> dosNamesOf(std::vector<std::string> hostNames);

// The host name with a to z upper-cased, when that is a valid 8.3 name in
// code page 437: the DOS name it has unless a case twin comes before it.
std::optional<std::string> ownDosName(std::string_view hostName);

// What can be told of the alias of a name that is no 8.3 name without
// listing its folder: the one it gets where no other entry shares its first
// letters ("Warcraft II" gets "WARCRA~1"), and the length of the longest it
// can get, however many entries do. The number alone is unknown, and a
// longer number shortens the basis; so only a short basis makes the
// length depend on it.
std::string firstAliasOf(std::string_view hostName);
std::size_t longestAliasLength(std::string_view hostName);

}  // namespace pelmora
