#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/shown_name.hpp"
#include "platform/file_system.hpp"
#include "platform/path_form.hpp"
#include "platform/text_output.hpp"

namespace pelmora {

// Whether `name` (one path component) is matched by `pattern`, in which '*'
// stands for any run of characters and '?' for one character, and letters
// match in either case, as the system matches file names where patterns
// are expanded by the program itself.
bool matchesPattern(std::string_view pattern, std::string_view name);

// Where the shell hands patterns over as they were typed, the program
// expands them: each path whose components hold '*' or '?' becomes the
// paths that match it, sorted by name without regard to case, folder
// components included (a folder pattern matches folders only). A pattern
// that matches nothing is named on `err`, spelled in `style`, and leaves no
// path; `allMatched` is cleared then. Other paths are kept as given, in
// their place. A path's root ("C:/", "//server/share/", "//?/C:/") is never
// a pattern. With `recursive`, a pattern in a path's last part is kept as it
// is (its folder parts expanded) for the walk, which matches it in every
// folder it comes to (see map_walk.hpp).
std::vector<std::string> expandWildcards(const std::vector<std::string>& paths, FileSystem& files,
                                         TextOutput& err, const RecordStyle& style,
                                         bool& allMatched, bool recursive = false);

// Whether a path's last part is a pattern, which only the Windows form of
// paths can hold.
bool endsInPattern(const std::string& path, PathForm form = HostPathForm);

// The reason printed for a pattern that matches nothing.
inline constexpr const char* NoFileMatches = "no file matches";

}  // namespace pelmora
