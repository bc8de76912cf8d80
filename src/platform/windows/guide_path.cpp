/*
 * Puts the guide's file name behind the directory of the running program's own path.
 */
#include "platform/windows/guide_path.hpp"

#include <windows.h>

#include <vector>

#include "platform/windows/wide_text.hpp"

namespace pelmora {

std::string installedGuidePath() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "PELMORA.TXT";
    // A path cut short returns n equal to the size, so 260 grows to 520.
    if (n < path.size()) {
      std::wstring program(path.data(), n);
      return windows::narrowed(program.substr(0, program.rfind(L'\\') + 1)) + "PELMORA.TXT";
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace pelmora
