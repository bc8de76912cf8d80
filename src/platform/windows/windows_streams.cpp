#include "platform/windows/windows_streams.hpp"

#include <algorithm>
#include <string>

#include "platform/windows/wide_text.hpp"

namespace pelmora {

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

namespace {

// How often a pipe is looked at while nothing has come through it.
constexpr DWORD PipePollMilliseconds = 10;

}  // namespace

WindowsStreams::WindowsStreams(HANDLE interrupt)
    : interrupt_(interrupt),
      input_(GetStdHandle(STD_INPUT_HANDLE)),
      output_(GetStdHandle(STD_OUTPUT_HANDLE)),
      inputIsPipe_(input_ != nullptr && input_ != INVALID_HANDLE_VALUE &&
                   GetFileType(input_) == FILE_TYPE_PIPE),
      inputIsConsole_(isConsole(input_)),
      outputIsConsole_(isConsole(output_)) {}

// A read from a pipe waits until its writer sends; a pipe cannot be waited
// on together with the interrupt, so it is looked at in short steps. A pipe
// that refuses to be looked at is read all the same, so that the read tells
// its end.
bool WindowsStreams::awaitInput() {
  if (!inputIsPipe_ || interrupt_ == nullptr) return true;
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr) || available > 0) {
      return true;
    }
    if (WaitForSingleObject(interrupt_, PipePollMilliseconds) == WAIT_OBJECT_0) return false;
  }
}

// A pipe whose writer has gone, a handle that is missing or refuses to be
// read: each is the end of the input.
void WindowsStreams::readInput() {
  if (next_ < filled_ || ended_) return;
  if (!awaitInput()) return;
  DWORD got = 0;
  const bool read =
      input_ != nullptr && input_ != INVALID_HANDLE_VALUE &&
      ReadFile(input_, buffer_.data(), static_cast<DWORD>(buffer_.size()), &got, nullptr);
  if (read && got > 0) {
    next_ = 0;
    filled_ = got;
  } else {
    ended_ = true;
  }
}

std::string_view WindowsStreams::bufferedInput() const {
  return std::string_view(reinterpret_cast<const char*>(buffer_.data()) + next_, filled_ - next_);
}

void WindowsStreams::takeBufferedInput(std::size_t count) {
  next_ += std::min(count, filled_ - next_);
}

// The console shows the line in its own characters, whatever its code page
// now that it has its own back; a file or a pipe gets UTF-8.
void WindowsStreams::writeErrorLine(std::string_view line) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  const std::string bytes = std::string(line) + "\r\n";
  DWORD put = 0;
  if (isConsole(error)) {
    const std::wstring wide = windows::widened(bytes);
    WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &put, nullptr);
    return;
  }
  WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
}

void WindowsStreams::writeOutput(std::string_view bytes) {
  if (output_ == nullptr || output_ == INVALID_HANDLE_VALUE) return;
  while (!bytes.empty()) {
    DWORD put = 0;
    const auto asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    if (!WriteFile(output_, bytes.data(), asked, &put, nullptr) || put == 0) return;
    bytes.remove_prefix(put);
  }
}

}  // namespace pelmora
