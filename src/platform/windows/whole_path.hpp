#pragma once

#include <functional>
#include <string>

namespace pelmora::windows {

// A path as the system's wide calls take it without any of their own
// rewriting: "\\?\" and the whole path from a drive's root, with "." and ".."
// worked out here. The system's own way of making a path whole would turn
// a last part such as NUL or CON.PUD into a device; this one never does.
// `path` has '\' between its parts; `currentFolder` is the process's
// ("C:\Maps"), and `driveFolder` gives a drive's own current folder
// ("D:\Games") for a path such as "D:x.pud". A network path ("\\server\...")
// keeps its own form.
std::wstring wholePath(const std::wstring& path, const std::wstring& currentFolder,
                       const std::function<std::wstring(wchar_t)>& driveFolder);

}  // namespace pelmora::windows
