// The whole-file replace of the Windows file system: a new file beside the
// old one, written and flushed, then put in its place by the system's own
// replace, which keeps the old file's attributes, owner and access rules.

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/windows/system_error_codes.hpp"
#include "platform/windows/windows_file_system.hpp"

namespace pelmora {

namespace {

// Bytes moved by one WriteFile call at most.
constexpr DWORD LargestWrite = 1u << 30;

// A name hidden by its leading dot, with a part that changes from call to call and from run to
// run; CREATE_NEW makes sure that no other file has it.
std::wstring newNameIn(const std::wstring& folder, unsigned attempt) {
  const std::uint64_t mixed = GetTickCount64() ^ (std::uint64_t{GetCurrentProcessId()} << 32) ^
                              (std::uint64_t{attempt} * 0x9E3779B97F4A7C15ull);
  std::wstring name = folder + L"\\.pelmora-";
  for (int shift = 60; shift >= 0; shift -= 4) name += L"0123456789abcdef"[(mixed >> shift) & 15];
  return name + L".new";
}

TransferResult refused(DWORD code) {
  return TransferResult{windows::sysErrorOf(code), 0, static_cast<int>(code)};
}

DWORD writeAll(HANDLE file, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    const DWORD ask = left > LargestWrite ? LargestWrite : static_cast<DWORD>(left);
    DWORD put = 0;
    if (!WriteFile(file, bytes.data() + done, ask, &put, nullptr)) return GetLastError();
    if (put == 0) return ERROR_DISK_FULL;
    done += put;
  }
  return FlushFileBuffers(file) ? ERROR_SUCCESS : GetLastError();
}

constexpr unsigned CreateAttempts = 16;

}  // namespace

bool WindowsFileSystem::pathLeadsTo(const std::string& path, const FileIdentity& held) {
  const HANDLE named = CreateFileW(systemPath(path).c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  const FileIdentity found = identityOfHandle(named);
  CloseHandle(named);
  return found != FileIdentity{} && found == held;
}

TransferResult WindowsFileSystem::replaceWhole(const std::string& path, FileHandle original,
                                               std::span<const std::uint8_t> bytes) {
  const std::wstring target = systemPath(path);
  const std::wstring folder = target.substr(0, target.find_last_of(L'\\'));
  std::wstring made;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; attempt < CreateAttempts && file == INVALID_HANDLE_VALUE; ++attempt) {
    made = newNameIn(folder, attempt);
    file = CreateFileW(made.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      return refused(GetLastError());
    }
  }
  if (file == INVALID_HANDLE_VALUE) return refused(ERROR_FILE_EXISTS);
  const DWORD written = writeAll(file, bytes);
  CloseHandle(file);
  if (written != ERROR_SUCCESS) {
    DeleteFileW(made.c_str());
    return refused(written);
  }
  if (!pathLeadsTo(path, identityOfHandle(original))) {
    DeleteFileW(made.c_str());
    return TransferResult{SysError::SharingViolation, 0};
  }
  if (!ReplaceFileW(target.c_str(), made.c_str(), nullptr,
                    REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                    nullptr)) {
    const DWORD code = GetLastError();
    DeleteFileW(made.c_str());
    return refused(code);
  }
  return TransferResult{SysError::None, bytes.size()};
}

}  // namespace pelmora
