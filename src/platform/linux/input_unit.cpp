#include "platform/linux/input_unit.hpp"

#include <algorithm>

#include "platform/linux/character_keys.hpp"
#include "platform/linux/control_sequence.hpp"
#include "platform/linux/legacy_keys.hpp"
#include "platform/linux/progressive_keys.hpp"
#include "platform/linux/terminal_reply.hpp"
#include "platform/utf8.hpp"

namespace pelmora {

namespace {

constexpr char Esc = 0x1B;
constexpr Key UnknownKey = Key::Named(KeyCode::Unknown);

using Unit = std::optional<DecodedUnit>;

Unit unit(std::size_t length, Key key) {
  return DecodedUnit{length, InputEvents{key}};
}

bool isReply(const DecodedInput& e) {
  return e.reply.has_value();
}

bool startsSequence(char c) {
  return c == '[' || c == 'O';
}

InputEvents meaningOf(const ControlSequence& seq, const DecodeContext& context) {
  if (const auto reply = terminalReply(seq, context.cursorReportExpected)) return {*reply};
  if (seq.introducer == '[' && seq.prefix == 0 && seq.intermediate == 0 && seq.final == 'u') {
    return progressiveKeys(seq);
  }
  if (auto keys = legacyKeys(seq)) return *keys;
  return {UnknownKey};
}

// Alt held with every key of `events`.
InputEvents withAlt(InputEvents events) {
  for (DecodedInput& e : events) {
    if (e.key) e.key = withModifiers(*e.key, Mod::Alt);
  }
  return events;
}

// ESC [ or ESC O that nothing continues: Alt with '[' or 'O'. After a
// further ESC it is nothing that a keyboard sends.
Unit introducerAlone(std::string_view bytes, std::size_t start, bool alt) {
  if (alt) return unit(start + 1, UnknownKey);
  return unit(2, Key::Char(static_cast<std::uint8_t>(bytes[1]), Mod::Alt));
}

// The escape sequence whose introducer is bytes[start]; `alt` when a further
// ESC came before it.
Unit decodeSequence(std::string_view bytes, std::size_t start, bool settled, bool alt,
                    const DecodeContext& context) {
  using Status = ParsedSequence::Status;
  const ParsedSequence p = parseControlSequence(bytes.substr(start));
  switch (p.status) {
    case Status::Incomplete:
      if (!settled) return std::nullopt;
      if (bytes.size() == start + 1) return introducerAlone(bytes, start, alt);
      return unit(bytes.size(), UnknownKey);
    case Status::Bare:
      return introducerAlone(bytes, start, alt);
    case Status::Malformed:
      return unit(start + p.length, UnknownKey);
    case Status::Complete:
      break;
  }
  InputEvents events = meaningOf(p.sequence, context);
  if (alt) events = withAlt(std::move(events));
  return DecodedUnit{start + p.length, std::move(events)};
}

// The UTF-8 character at bytes[start], typed with `mods`.
Unit decodeCharacter(std::string_view bytes, std::size_t start, bool settled, std::uint8_t mods) {
  const Utf8Read r = readUtf8(bytes.substr(start));
  switch (r.status) {
    case Utf8Read::Status::Complete:
      return unit(start + r.length, keyForCharacter(r.codePoint, mods));
    case Utf8Read::Status::Incomplete:
      if (!settled) return std::nullopt;
      return unit(bytes.size(), UnknownKey);
    case Utf8Read::Status::Invalid:
      break;
  }
  return unit(start + r.length, UnknownKey);
}

// ESC ESC: Alt with Esc, or Alt with the key of the sequence that follows
// (how rxvt and older xterms send Alt with the arrows).
Unit decodeDoubleEscape(std::string_view bytes, bool settled, const DecodeContext& context) {
  if (bytes.size() == 2 && !settled) return std::nullopt;
  if (bytes.size() > 2 && startsSequence(bytes[2])) {
    Unit u = decodeSequence(bytes, 2, settled, true, context);
    // No key sends Alt with an answer: the first ESC was the Esc key, typed
    // just before the terminal answered a query.
    if (u && std::any_of(u->events.begin(), u->events.end(), isReply)) {
      return unit(1, Key::Char(27));
    }
    return u;
  }
  return unit(2, keyForC0Key(KeyCode::Esc, Mod::Alt));
}

// ESC P up to the string terminator ESC \: an answer of the terminal. One
// that never ends is dropped whole once nothing more comes, or once it is
// longer than any answer.
Unit decodeDeviceString(std::string_view bytes, bool settled) {
  constexpr std::string_view Terminator = "\x1b\\";
  constexpr std::size_t LongestAnswer = 256;
  const std::size_t end = bytes.find(Terminator, 2);
  if (end == std::string_view::npos) {
    if (!settled && bytes.size() < LongestAnswer) return std::nullopt;
    return DecodedUnit{bytes.size(), InputEvents{}};
  }
  return DecodedUnit{end + Terminator.size(),
                     InputEvents{deviceStringReply(bytes.substr(2, end - 2))}};
}

Unit decodeEscape(std::string_view bytes, bool settled, const DecodeContext& context) {
  if (bytes.size() == 1) return settled ? unit(1, Key::Char(27)) : std::nullopt;
  const char next = bytes[1];
  if (next == 'P' && context.deviceStringExpected) return decodeDeviceString(bytes, settled);
  if (startsSequence(next)) return decodeSequence(bytes, 1, settled, false, context);
  if (next == Esc) return decodeDoubleEscape(bytes, settled, context);
  if (static_cast<std::uint8_t>(next) >= 0x80) return decodeCharacter(bytes, 1, settled, Mod::Alt);
  return unit(2, keyForByte(static_cast<std::uint8_t>(next), Mod::Alt, context.eraseCharacter));
}

}  // namespace

std::optional<DecodedUnit> decodeUnit(std::string_view bytes, bool settled,
                                      const DecodeContext& context) {
  const auto first = static_cast<std::uint8_t>(bytes[0]);
  if (first == Esc) return decodeEscape(bytes, settled, context);
  if (first < 0x80) return unit(1, keyForByte(first, Mod::None, context.eraseCharacter));
  return decodeCharacter(bytes, 0, settled, Mod::None);
}

}  // namespace pelmora
