#include "platform/windows/whole_path.hpp"

#include <vector>

namespace pelmora::windows {

namespace {

bool isDriveLetter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool startsWithDrive(const std::wstring& path) {
  return path.size() >= 2 && path[1] == L':' && isDriveLetter(path[0]);
}

// Appends the parts of `path` to `parts`, "." dropped and ".." taking the
// part before it back (never the drive).
void addParts(std::vector<std::wstring>& parts, std::wstring_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(L'\\', start);
    if (end == std::wstring_view::npos) end = path.size();
    const std::wstring_view part = path.substr(start, end - start);
    if (part == L"..") {
      if (parts.size() > 1) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
}

}  // namespace

std::wstring wholePath(const std::wstring& path, const std::wstring& currentFolder,
                       const std::function<std::wstring(wchar_t)>& driveFolder) {
  if (path.starts_with(L"\\\\")) return path;
  std::wstring base;
  std::wstring_view rest = path;
  if (startsWithDrive(path)) {
    rest.remove_prefix(2);
    base = rest.starts_with(L'\\') ? path.substr(0, 2) : driveFolder(path[0]);
  } else if (rest.starts_with(L'\\')) {
    base = currentFolder.substr(0, 2);
  } else {
    base = currentFolder;
  }
  if (!startsWithDrive(base)) return path;  // no drive to start from

  std::vector<std::wstring> parts{base.substr(0, 2)};
  addParts(parts, std::wstring_view(base).substr(2));
  addParts(parts, rest);
  std::wstring whole = L"\\\\?\\" + parts.front() + L'\\';
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (i > 1) whole += L'\\';
    whole += parts[i];
  }
  // A path that ends in a separator names a folder, and keeps saying so.
  if (path.ends_with(L'\\') && parts.size() > 1) whole += L'\\';
  return whole;
}

}  // namespace pelmora::windows
