#include "cli/wildcard_paths.hpp"

#include <algorithm>

#include "cli/name_order.hpp"
#include "cli/path_failure.hpp"
#include "mapfile/host_root.hpp"
#include "platform/ascii.hpp"
#include "platform/utf8.hpp"

namespace pelmora {

namespace {

bool hasWildcard(std::string_view component) {
  return component.find_first_of("*?") != std::string_view::npos;
}

// Patterns are the program's to expand only where the shell hands them over
// as typed: on Windows, whose paths these are.
constexpr PathForm PatternPaths = PathForm::Windows;

// The part of a path that is never a pattern: its root ("/", "C:/",
// "//?/C:/"), or a drive's "C:" for a path from that drive's current folder.
std::size_t rootLength(std::string_view path) {
  return hostRootLength(path, PatternPaths);
}

// The folder that `fixed` leads into, as it is listed: "." for none, and
// without the separator that ends it, but for a root.
std::string folderOf(const std::string& fixed) {
  if (fixed.empty()) return ".";
  if (fixed.size() > rootLength(fixed) && fixed.ends_with('/')) {
    return fixed.substr(0, fixed.size() - 1);
  }
  return fixed;
}

class Expander {
 public:
  Expander(FileSystem& files, std::vector<std::string>& into, bool recursive)
      : files_(files), into_(into), recursive_(recursive) {}

  // `fixed` is the path up to the component that `rest` starts with: empty,
  // or ending in '/' or a drive's "X:".
  void expand(const std::string& fixed, std::string_view rest) {
    const std::size_t slash = rest.find('/');
    const std::string_view component = rest.substr(0, slash);
    const bool last = slash == std::string_view::npos;
    if (!hasWildcard(component)) {
      const std::string path = fixed + std::string(component);
      if (last) {
        into_.push_back(path);
      } else {
        expand(path + '/', rest.substr(slash + 1));
      }
      return;
    }
    // With -R the last part picks names in the folder and in every folder
    // below it, as dir /s takes it: the walk matches it in each.
    if (last && recursive_) {
      into_.push_back(fixed + std::string(component));
      return;
    }
    for (const std::string& name : matchesIn(folderOf(fixed), component)) {
      const std::string path = fixed + name;
      if (last) {
        into_.push_back(path);
      } else if (files_.status(path).kind == EntryKind::Directory) {
        expand(path + '/', rest.substr(slash + 1));
      }
    }
  }

 private:
  // A folder that cannot be listed shows no match: the pattern is told as
  // matching nothing, as the system's own expansion tells it.
  std::vector<std::string> matchesIn(const std::string& folder, std::string_view pattern) {
    DirectoryListing listing = files_.listDirectory(folder);
    std::vector<std::string> matched;
    if (listing.error != SysError::None) return matched;
    for (std::string& name : listing.names) {
      if (matchesPattern(pattern, name)) matched.push_back(std::move(name));
    }
    std::sort(matched.begin(), matched.end(), [](const std::string& a, const std::string& b) {
      return listedBefore(a, b, PatternPaths);
    });
    return matched;
  }

  FileSystem& files_;
  std::vector<std::string>& into_;
  bool recursive_;
};

}  // namespace

bool endsInPattern(const std::string& path, PathForm form) {
  return form == PathForm::Windows && hasWildcard(parentAndName(path, form).second);
}

bool matchesPattern(std::string_view pattern, std::string_view name) {
  // The last '*' seen and the place in `name` it was last tried against:
  // on a mismatch the star takes one more character, and nothing before it
  // needs to be tried again.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = ++p;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += characterLength(name.substr(n));
    } else if (p < pattern.size() && upperCased(pattern[p]) == upperCased(name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star;
      resume += characterLength(name.substr(resume));
      n = resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> expandWildcards(const std::vector<std::string>& paths, FileSystem& files,
                                         TextOutput& err, const RecordStyle& style,
                                         bool& allMatched, bool recursive) {
  std::vector<std::string> expanded;
  Expander expander(files, expanded, recursive);
  for (const std::string& path : paths) {
    const std::size_t root = rootLength(path);
    if (!hasWildcard(std::string_view(path).substr(root))) {
      expanded.push_back(path);
      continue;
    }
    const std::size_t before = expanded.size();
    expander.expand(path.substr(0, root), std::string_view(path).substr(root));
    if (expanded.size() == before) {
      reportFailure(err, style.spelled(path), PathFailure(NoFileMatches));
      allMatched = false;
    }
  }
  return expanded;
}

}  // namespace pelmora
