#include "platform/windows/windows_streams.hpp"

#include <algorithm>

namespace pelmora {

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

WindowsStreams::WindowsStreams()
    : input_(GetStdHandle(STD_INPUT_HANDLE)),
      output_(GetStdHandle(STD_OUTPUT_HANDLE)),
      inputIsConsole_(isConsole(input_)),
      outputIsConsole_(isConsole(output_)) {}

// A pipe whose writer has gone, a handle that is missing or refuses to be
// read: each is the end of the input.
std::optional<std::uint8_t> WindowsStreams::readInputByte() {
  if (next_ == filled_ && !ended_) {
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
  if (next_ == filled_) return std::nullopt;
  return buffer_[next_++];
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
