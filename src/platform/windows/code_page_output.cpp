#include "platform/windows/code_page_output.hpp"

#include <windows.h>

#include "platform/windows/wide_text.hpp"

namespace pelmora {

namespace {

// How many bytes at the end of `text` begin a character whose other bytes
// have not come yet.
std::size_t tornTail(std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

std::string inCodePage(std::wstring_view wide, UINT codePage) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // Some code pages take no flags at all.
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  int length =
      WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length == 0) {
    flags = 0;
    length = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
  }
  if (length == 0) return std::string(wide.size(), '?');
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

}  // namespace

void CodePageOutput::write(std::string_view text) {
  if (codePage_ == CP_UTF8) return to_.write(text);
  torn_ += text;
  const std::size_t tail = tornTail(torn_);
  const std::string tailBytes = torn_.substr(torn_.size() - tail);
  torn_.resize(torn_.size() - tail);
  pass(torn_);
  torn_ = tailBytes;
}

// What is still torn at a flush stays torn: it is one character that can
// never be shown.
bool CodePageOutput::flush() {
  if (!torn_.empty()) {
    to_.write("?");
    torn_.clear();
  }
  return to_.flush();
}

void CodePageOutput::pass(std::string_view utf8) {
  if (!utf8.empty()) to_.write(inCodePage(windows::widened(utf8), codePage_));
}

}  // namespace pelmora
