#include "platform/linux/control_sequence.hpp"

namespace pelmora {

namespace {

using Status = ParsedSequence::Status;

// Keeps numbers from overflowing; no key or reply has a larger one.
constexpr int ValueLimit = 99'999'999;

bool isParameterByte(char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool isIntermediateByte(char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool isFinalByte(char c) {
  return c >= 0x40 && c <= 0x7E;
}
bool isPrivateMarker(char c) {
  return c >= 0x3C && c <= 0x3F;
}

// Splits "1;5:3" into fields and parts; false when it holds a byte other
// than digits and separators.
bool splitParameters(std::string_view text, std::vector<std::vector<int>>& fields) {
  if (text.empty()) return true;
  fields.assign(1, std::vector<int>{ControlSequence::NoValue});
  for (char c : text) {
    if (c == ';') {
      fields.push_back({ControlSequence::NoValue});
    } else if (c == ':') {
      fields.back().push_back(ControlSequence::NoValue);
    } else if (c >= '0' && c <= '9') {
      int& v = fields.back().back();
      v = v == ControlSequence::NoValue ? 0 : v;
      v = v >= ValueLimit / 10 ? ValueLimit : v * 10 + (c - '0');
    } else {
      return false;
    }
  }
  return true;
}

ParsedSequence incomplete() {
  return {Status::Incomplete, {}, 0};
}

// A break in the sequence at `pos`: right after the introducer the
// introducer was a typed character; later the bytes so far are one bad
// sequence.
ParsedSequence brokenAt(std::size_t pos) {
  return {pos == 1 ? Status::Bare : Status::Malformed, {}, pos};
}

// The Linux console sends F1 to F5 as ESC [ [ A to ESC [ [ E.
ParsedSequence parseLinuxForm(std::string_view bytes) {
  if (bytes.size() < 3) return incomplete();
  if (!isFinalByte(bytes[2])) return brokenAt(2);
  ControlSequence seq;
  seq.prefix = '[';
  seq.final = bytes[2];
  return {Status::Complete, seq, 3};
}

// A terminal that sends rxvt's keys ends a shifted key with '$' ("ESC [ 2 $"
// is Shift-Ins); nothing follows it. Only private answers use '$' as an
// intermediate byte.
bool endsSequence(char c, const ControlSequence& seq) {
  return c == '$' && seq.prefix == 0;
}

ParsedSequence parseCsi(std::string_view bytes) {
  if (bytes.size() < 2) return incomplete();
  if (bytes[1] == '[') return parseLinuxForm(bytes);
  ControlSequence seq;
  std::size_t pos = 1;
  if (isPrivateMarker(bytes[pos])) seq.prefix = bytes[pos++];
  const std::size_t parametersStart = pos;
  while (pos < bytes.size() && isParameterByte(bytes[pos])) ++pos;
  const std::string_view parameters = bytes.substr(parametersStart, pos - parametersStart);
  std::size_t intermediates = 0;
  while (pos < bytes.size() && isIntermediateByte(bytes[pos]) && !endsSequence(bytes[pos], seq)) {
    seq.intermediate = bytes[pos++];
    ++intermediates;
  }
  if (pos >= bytes.size()) return incomplete();
  const char last = bytes[pos];
  if (!isFinalByte(last) && !endsSequence(last, seq)) return brokenAt(pos);
  seq.final = last;
  const bool regular = splitParameters(parameters, seq.fields) && intermediates <= 1;
  return {regular ? Status::Complete : Status::Malformed, seq, pos + 1};
}

// SS3 keys are a final byte, in some older terminals with the modifier
// parameter before it (ESC O 5 D).
ParsedSequence parseSs3(std::string_view bytes) {
  ControlSequence seq;
  seq.introducer = 'O';
  std::size_t pos = 1;
  while (pos < bytes.size() && (bytes[pos] == ';' || (bytes[pos] >= '0' && bytes[pos] <= '9'))) {
    ++pos;
  }
  if (pos >= bytes.size()) return incomplete();
  if (!isFinalByte(bytes[pos])) return brokenAt(pos);
  splitParameters(bytes.substr(1, pos - 1), seq.fields);
  seq.final = bytes[pos];
  return {Status::Complete, seq, pos + 1};
}

}  // namespace

int ControlSequence::value(std::size_t field, std::size_t part) const {
  if (field >= fields.size() || part >= fields[field].size()) return NoValue;
  return fields[field][part];
}

int ControlSequence::valueOr(std::size_t field, int fallback) const {
  const int v = value(field);
  return v == NoValue ? fallback : v;
}

ParsedSequence parseControlSequence(std::string_view bytes) {
  return bytes[0] == 'O' ? parseSs3(bytes) : parseCsi(bytes);
}

}  // namespace pelmora
