#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "mapformat/map_reader.hpp"

namespace pelmora {

// A section header: the 4-character name, then the data's length as a
// 32-bit little-endian number.
inline constexpr std::size_t SectionHeaderLength = 8;

// How many section headers a walk reads at most. Real maps have about
// twenty sections; past this many, a file is damaged or made to be costly,
// and what it holds further on stays unknown.
inline constexpr int MaxSectionsWalked = 256;

struct SectionHeader {
  std::array<char, 4> name;
  std::uint32_t length;
  bool named(std::string_view wanted) const {
    return std::string_view(name.data(), name.size()) == wanted;
  }
};

// The header whose 8 bytes start at `bytes`. The fixed head of a map and the
// walk through its sections read their headers here alike.
SectionHeader sectionHeaderAt(const std::uint8_t* bytes);

// A section found by a walk: its header, and where its data starts.
struct Section {
  SectionHeader header;
  std::int64_t data;
  bool named(std::string_view wanted) const { return header.named(wanted); }
  std::int64_t end() const { return data + header.length; }
};

// Why a walk stopped.
enum class WalkEnd {
  Clean,      // the file ends exactly where its last section does
  PastEnd,    // the last section's length runs past the end of the file
  LeftOver,   // bytes after the last section that make no header
  TooMany,    // MaxSectionsWalked headers, and more to come
  NotWalked,  // the walk was left before it came to its end
};

// The sections of a map, from the start of the file, one header at a time.
// Each header moves the walk on by the length that the map itself gives; no
// length is trusted further: a section is read only where the file holds it
// whole, and the count of headers bounds the walk whatever the lengths are.
// The file is read a window at a time: the first bytes once, where an
// ordinary map has its first sections, and then, at a header that the window
// does not hold, the bytes from there on, where the small sections after a
// long one stand together. A window that the file cuts short tells where the
// file ends, and nothing past it is asked for again.
class SectionWalk {
 public:
  explicit SectionWalk(MapReader& reader);

  // The next section, or nothing at the end of the walk.
  std::optional<Section> next();

  // Why the walk stopped, found out when asked: a walk that only looks for
  // its first sections costs no read for it.
  WalkEnd end();

  // Whether the file holds all of the `count` bytes at `offset`; if so,
  // they are copied into `into`.
  bool read(std::int64_t offset, std::uint8_t* into, std::size_t count);

  // Whether the file holds the section's data whole.
  bool holds(const Section& section);

 private:
  // Whether the file holds the byte at `offset`.
  bool holdsByte(std::int64_t offset);

  // Reads the window at `offset`.
  void moveWindow(std::int64_t offset);

  static constexpr std::size_t WindowLength = 256;
  MapReader& reader_;
  std::array<std::uint8_t, WindowLength> window_{};
  std::int64_t windowAt_ = 0;
  std::size_t held_ = 0;
  std::optional<std::int64_t> fileEnd_;  // once a window has found it
  std::int64_t offset_ = 0;
  int walked_ = 0;
  bool stopped_ = false;
};

}  // namespace pelmora
