/*
 * Collects characters in a fixed buffer and hands them to WriteFile when it fills or the stream is
 * flushed or destroyed.
 */
#include "platform/windows/handle_stream.hpp"

namespace pelmora {

HandleStreamBuffer::HandleStreamBuffer(HANDLE handle) : handle_(handle) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

HandleStreamBuffer::int_type HandleStreamBuffer::overflow(int_type c) {
  if (sync() != 0) return traits_type::eof();
  // sync() has just emptied the buffer, so c fits; eof brings no character to store.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

// Output that cannot be delivered is dropped, as on every other path.
int HandleStreamBuffer::sync() {
  const char* from = pbase();
  while (from < pptr()) {
    DWORD put = 0;
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE ||
        !WriteFile(handle_, from, static_cast<DWORD>(pptr() - from), &put, nullptr) || put == 0) {
      break;
    }
    from += put;
  }
  // Rewinds even after a failed write, so 512 characters fit again.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return 0;
}

}  // namespace pelmora
