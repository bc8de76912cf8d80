#include "mapformat/map_sections.hpp"

#include <algorithm>

#include "mapformat/little_endian.hpp"

namespace pelmora {

namespace {

// The farthest a header may stand. The map format's lengths are 32 bits
// each, so that a few huge ones reach past what any reader's positions
// take; no map comes near 2 GiB.
constexpr std::int64_t FarthestOffset = 0x7FFFFFFF;

}  // namespace

SectionHeader sectionHeaderAt(const std::uint8_t* bytes) {
  SectionHeader header{};
  std::copy_n(bytes, header.name.size(), header.name.begin());
  header.length = lengthAt(bytes + 4);
  return header;
}

SectionWalk::SectionWalk(MapReader& reader) : reader_(reader) {
  moveWindow(0);
}

void SectionWalk::moveWindow(std::int64_t offset) {
  windowAt_ = offset;
  held_ = reader_.readAt(offset, window_.data(), window_.size());
  if (held_ < window_.size()) fileEnd_ = offset + static_cast<std::int64_t>(held_);
}

bool SectionWalk::read(std::int64_t offset, std::uint8_t* into, std::size_t count) {
  const std::int64_t end = offset + static_cast<std::int64_t>(count);
  const auto inWindow = [&] {
    return offset >= windowAt_ && end <= windowAt_ + static_cast<std::int64_t>(held_);
  };
  if (!inWindow()) {
    if ((fileEnd_ && end > *fileEnd_) || offset > FarthestOffset) return false;
    if (count > window_.size()) return reader_.readAt(offset, into, count) == count;
    moveWindow(offset);
    if (!inWindow()) return false;
  }
  std::copy_n(window_.begin() + (offset - windowAt_), count, into);
  return true;
}

bool SectionWalk::holdsByte(std::int64_t offset) {
  std::uint8_t byte;
  return offset >= 0 && read(offset, &byte, 1);
}

bool SectionWalk::holds(const Section& section) {
  return section.header.length == 0 || holdsByte(section.end() - 1);
}

std::optional<Section> SectionWalk::next() {
  std::array<std::uint8_t, SectionHeaderLength> bytes;
  if (stopped_ || walked_ == MaxSectionsWalked || !read(offset_, bytes.data(), bytes.size())) {
    stopped_ = true;
    return std::nullopt;
  }
  ++walked_;
  const Section section{sectionHeaderAt(bytes.data()),
                        offset_ + static_cast<std::int64_t>(SectionHeaderLength)};
  offset_ = section.end();
  return section;
}

// Where the next header would stand, the walk stopped: the file ends right
// there, or before it (the last length ran past the end), or holds bytes
// after it that make no header, or the walk was bounded.
WalkEnd SectionWalk::end() {
  if (!stopped_) return WalkEnd::NotWalked;
  if (holdsByte(offset_)) {
    return walked_ == MaxSectionsWalked ? WalkEnd::TooMany : WalkEnd::LeftOver;
  }
  return offset_ == 0 || holdsByte(offset_ - 1) ? WalkEnd::Clean : WalkEnd::PastEnd;
}

}  // namespace pelmora
