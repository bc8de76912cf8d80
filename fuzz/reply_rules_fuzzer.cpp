// Taking a reply line apart, on any line the editor could hand over.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/line_editor.hpp"
#include "console/reply_rules.hpp"
#include "fuzz_check.hpp"

namespace {

using pelmora::takeReplyApart;

bool onlyBlanks(std::string_view s) {
  return s.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > pelmora::MaxReplyLength) return -1;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto value = takeReplyApart(line);

  if (onlyBlanks(line)) {
    FUZZ_CHECK(value && value->empty());
    return 0;
  }
  // Blanks in front never change what a line stands for.
  FUZZ_CHECK(takeReplyApart(" " + std::string(line)) == value);
  if (!value) return 0;

  // The value is a piece of the line, never more.
  FUZZ_CHECK(line.find(*value) != std::string_view::npos);
  const bool quotedForm = line[line.find_first_not_of(' ')] == '"';
  if (quotedForm) {
    FUZZ_CHECK(value->find('"') == std::string::npos);
  } else {
    FUZZ_CHECK(value->find(',') == std::string::npos);
    FUZZ_CHECK(!value->empty() && value->front() != ' ' && value->back() != ' ');
    // An unquoted value stands for itself.
    FUZZ_CHECK(takeReplyApart(*value) == value);
  }
  // Any value without a quote comes back whole from between quotes, blanks
  // and commas included.
  if (value->find('"') == std::string::npos) {
    FUZZ_CHECK(takeReplyApart("\"" + *value + "\"") == value);
    FUZZ_CHECK(takeReplyApart("  \"" + *value + "\"  ") == value);
  }
  return 0;
}
