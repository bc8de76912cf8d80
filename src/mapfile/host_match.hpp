#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.hpp"

namespace pelmora {

// A host path and one more name below it, with one '/' between them.
std::string joinedHostPath(const std::string& directory, const std::string& name);

// The host path of a resolved name's components below a drive's root
// ("MAPS", "W.PUD"), found from the host directory `root` down, one
// component at a time. The host's names are long and case-sensitive, so in
// each directory a component matches, in this order, the entry whose name
// equals it; failing that, the first in byte order whose name with a to z
// upper-cased equals it; then the one whose DOS name (see dos_names.hpp)
// equals it; and only when none does, the first whose name folded into 8.3
// form equals it. So every DOS name opens its own entry. A component that
// matches nothing keeps its resolved spelling, so that the open that
// follows reports the missing file or path itself. An empty component names
// nothing, and an empty one at the end leaves the path naming a directory.
std::string findHostPath(std::span<const std::string> components, const std::string& root,
                         FileSystem& files);

// The entry of `directory` that a resolved component names by its exact
// spelling, as findHostPath looks for it first: its host name, or nothing
// where the folder holds no such entry. In a folder that cannot be listed
// it is the only entry that a component can find.
std::optional<std::string> exactHostEntry(const std::string& directory, std::string_view component,
                                          FileSystem& files);

// A host name (UTF-8) in the 8.3 form that a typed name resolves to: a to z
// upper-cased, a long name part split before its 9th character, at most 3
// characters of extension. Nothing for a name that no typed name could
// resolve to (a second dot, or one in front).
std::optional<std::string> foldedHostName(std::string_view name);

}  // namespace pelmora
