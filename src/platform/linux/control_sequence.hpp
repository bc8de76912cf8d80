#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pelmora {

// A control sequence that a terminal sent, taken apart but not yet given a
// meaning: CSI (ESC [) or SS3 (ESC O), private marker, parameters, final byte.
struct ControlSequence {
  static constexpr int NoValue = -1;

  char introducer = '[';  // '[' for CSI, 'O' for SS3
  char prefix = 0;        // '<', '=', '>' or '?'; '[' for the Linux console's ESC [ [ form
  // The parameters: fields separated by ';', each made of parts separated by
  // ':'. An empty part is NoValue.
  std::vector<std::vector<int>> fields;
  char intermediate = 0;  // a byte 0x20..0x2F before the final byte
  char final = 0;

  // The part of a field, NoValue when it is absent or empty.
  int value(std::size_t field, std::size_t part = 0) const;
  // The first part of a field, `fallback` when it is absent or empty.
  int valueOr(std::size_t field, int fallback) const;
};

struct ParsedSequence {
  enum class Status : std::uint8_t {
    Complete,    // `sequence` took `length` bytes
    Incomplete,  // the bytes end inside the sequence
    Bare,        // the introducer starts nothing: it was typed as a character
    Malformed,   // `length` bytes look like a sequence but are none
  };
  Status status = Status::Malformed;
  ControlSequence sequence;
  std::size_t length = 0;  // counted from the introducer
};

// Takes apart the sequence whose introducer ('[' or 'O') is bytes[0], the
// byte after ESC. Parameter, intermediate and final bytes are accepted as
// ECMA-48 classes them, so that an odd sequence is still taken whole; a
// sequence that the syntax allows but no terminal sends comes out Malformed,
// as does one that a byte outside those classes (a control, a non-ASCII
// byte) breaks off. Only the breaking byte is left over.
ParsedSequence parseControlSequence(std::string_view bytes);

}  // namespace pelmora
