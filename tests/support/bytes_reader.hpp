#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "mapformat/map_reader.hpp"

namespace pelmora::testing {

// A file held in memory, read as a MapReader, that counts what is asked of
// it: how many reads, how many bytes, and the farthest offset.
class BytesReader : public MapReader {
 public:
  explicit BytesReader(std::string bytes) : bytes_(std::move(bytes)) {}

  std::size_t readAt(std::int64_t offset, std::uint8_t* into, std::size_t count) override {
    ++reads;
    bytesAsked += count;
    farthest = std::max(farthest, offset);
    if (offset < 0) negativeOffset = true;
    if (offset < 0 || offset >= static_cast<std::int64_t>(bytes_.size())) return 0;
    const std::size_t held = std::min(count, bytes_.size() - static_cast<std::size_t>(offset));
    std::copy_n(bytes_.begin() + offset, held, into);
    return held;
  }

  int reads = 0;
  std::size_t bytesAsked = 0;
  std::int64_t farthest = 0;
  bool negativeOffset = false;

 private:
  std::string bytes_;
};

}  // namespace pelmora::testing
