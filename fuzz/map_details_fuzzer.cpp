// Any bytes as a map file, read for its details.
//
// The read never fails and never reads far: a handful of reads, a window of
// 256 bytes at most for each header, none at a negative place or past 2 GiB.
// Each detail is unknown or is what the file holds: the data of the first
// section of its name among the first MaxSectionsWalked headers, found by
// stepping from each header to the next, when that section has its one
// right length and the file holds it whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "mapformat/map_details.hpp"
#include "support/bytes_reader.hpp"

namespace {

using namespace pelmora;
using fuzzing::numberAt;

// The data of the first section named `name`, if it is `length` bytes long
// and the file holds it whole; the whole file is at hand, so the walk is
// the plain one.
std::optional<std::string_view> dataOf(std::string_view bytes, std::string_view name,
                                       std::uint32_t length) {
  std::size_t offset = 0;
  for (int walked = 0; walked < MaxSectionsWalked && offset + 8 <= bytes.size(); ++walked) {
    const std::uint32_t held = numberAt(bytes, offset + 4, 4);
    if (bytes.substr(offset, 4) == name) {
      if (held != length || offset + 8 + length > bytes.size()) return std::nullopt;
      return bytes.substr(offset + 8, length);
    }
    offset += 8 + static_cast<std::size_t>(held);
  }
  return std::nullopt;
}

void checkSize(const MapDetails& details, std::string_view bytes) {
  const auto data = dataOf(bytes, "DIM ", 4);
  FUZZ_CHECK(details.size.has_value() == data.has_value());
  if (!data) return;
  FUZZ_CHECK(details.size->width == numberAt(*data, 0, 2));
  FUZZ_CHECK(details.size->height == numberAt(*data, 2, 2));
}

void checkPlayerSlots(const MapDetails& details, std::string_view bytes) {
  const auto data = dataOf(bytes, "OWNR", 16);
  FUZZ_CHECK(details.playerSlots.has_value() == data.has_value());
  if (!data) return;
  int people = 0;
  for (std::size_t i = 0; i < 8; ++i) people += (*data)[i] == '\5' ? 1 : 0;
  FUZZ_CHECK(*details.playerSlots == people);
}

void checkDescription(const MapDetails& details, std::string_view bytes) {
  const auto data = dataOf(bytes, "DESC", 32);
  FUZZ_CHECK(details.description.has_value() == data.has_value());
  if (!data) return;
  FUZZ_CHECK(*details.description == data->substr(0, data->find('\0')));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  testing::BytesReader reader(bytes);
  const MapDetails details = readMapDetails(reader);

  FUZZ_CHECK(reader.reads <= 1 + MaxSectionsWalked + 3);
  FUZZ_CHECK(reader.bytesAsked <= 256 + 256 * MaxSectionsWalked + 4 + 16 + 32);
  FUZZ_CHECK(!reader.negativeOffset);
  FUZZ_CHECK(reader.farthest < std::int64_t{1} << 31);

  checkSize(details, bytes);
  checkPlayerSlots(details, bytes);
  checkDescription(details, bytes);
  return 0;
}
