/*
 * Repeats partial writes until the text is out; the first failure stops all later ones.
 */
#include "platform/windows/handle_output.hpp"

namespace pelmora {

void HandleOutput::write(std::string_view text) {
  while (!text.empty() && !failed_) {
    DWORD put = 0;
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
      failed_ = true;
      error_ = ERROR_INVALID_HANDLE;
      break;
    }
    const BOOL wrote =
        WriteFile(handle_, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
    // Success with zero bytes put also counts as failure, or the loop could spin forever.
    if (!wrote || put == 0) {
      failed_ = true;
      error_ = wrote ? 0 : GetLastError();
      break;
    }
    text.remove_prefix(put);
  }
}

}  // namespace pelmora
