#include "platform/linux/key_decoder.hpp"

#include <algorithm>

#include "platform/linux/control_sequence.hpp"
#include "platform/linux/key_tables.hpp"
#include "platform/utf8.hpp"

namespace pelmora {

namespace {

// Decoded bytes are dropped from the buffer once there are this many, so
// that a long paste does not move the rest for every key.
constexpr std::size_t CompactionThreshold = 4096;

bool isCursorReport(const DecodedInput& e) {
  return e.reply && e.reply->kind == TerminalReply::Kind::CursorPosition;
}

// The terminal's answers.

using Kind = TerminalReply::Kind;

TerminalReply cursorPosition(const ControlSequence& seq) {
  TerminalReply r{Kind::CursorPosition};
  r.row = seq.valueOr(0, 1);
  r.column = seq.valueOr(1, 1);
  return r;
}

TerminalReply privateReply(const ControlSequence& seq) {
  if (seq.prefix != '?') return TerminalReply{Kind::Other};
  switch (seq.final) {
    case 'u': {
      TerminalReply r{Kind::KeyboardFlags};
      r.flags = seq.valueOr(0, 0);
      return r;
    }
    case 'c':
      return TerminalReply{Kind::DeviceAttributes};
    case 'R':
      return cursorPosition(seq);  // the DEC form, CSI ? row ; column R
    default:
      return TerminalReply{Kind::Other};
  }
}

bool isPrivateMarker(char c) {
  return c >= '<' && c <= '?';
}

// The reply that a device control string is, given what lies between its
// ESC P and its string terminator. Only the answer to a request for the
// cursor style has a meaning; every other one is Other. A valid request is
// answered "1 $ r" and the setting as it would be sent, here the digits of
// DECSCUSR followed by " q".
TerminalReply deviceStringReply(std::string_view body) {
  constexpr std::string_view Valid = "1$r";
  constexpr std::string_view CursorStyleEnd = " q";
  if (body.substr(0, Valid.size()) != Valid) return TerminalReply{Kind::Other};
  body.remove_prefix(Valid.size());
  if (body.size() <= CursorStyleEnd.size() ||
      body.substr(body.size() - CursorStyleEnd.size()) != CursorStyleEnd) {
    return TerminalReply{Kind::Other};
  }
  body.remove_suffix(CursorStyleEnd.size());
  if (body.size() > 2) return TerminalReply{Kind::Other};
  int style = 0;
  for (char c : body) {
    if (c < '0' || c > '9') return TerminalReply{Kind::Other};
    style = style * 10 + (c - '0');
  }
  TerminalReply r{Kind::CursorStyle};
  r.style = style;
  return r;
}

// The reply that a sequence is, if it is one. Sequences with a private
// marker are never keys, so every one of them is a reply (the unknown ones
// Other). A cursor position report has the shape of xterm's Shift-F3
// (CSI 1 ; 2 R), so it counts only while the program waits for one.
std::optional<TerminalReply> terminalReply(const ControlSequence& seq, bool cursorReportExpected) {
  if (seq.introducer != '[') return std::nullopt;
  if (isPrivateMarker(seq.prefix)) return privateReply(seq);
  if (seq.prefix != 0 || seq.intermediate != 0) return std::nullopt;
  if (seq.final == 'R' && cursorReportExpected && seq.fields.size() == 2) {
    return cursorPosition(seq);
  }
  if (seq.final == 'n') return TerminalReply{Kind::Other};  // a device status report
  return std::nullopt;
}

// One unit of input: a byte, a character or a sequence.

struct DecodeContext {
  std::uint8_t eraseCharacter = 127;  // what the terminal sends for Backspace
  bool cursorReportExpected = false;
  // Whether an answer in a device control string (ESC P ... ESC \) may
  // come; otherwise ESC P is Alt-P.
  bool deviceStringExpected = false;
};

struct DecodedUnit {
  std::size_t length;  // bytes taken
  InputEvents events;
};

constexpr char Esc = 0x1B;
constexpr Key UnknownKey = Key::namedKey(KeyCode::Unknown);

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
  return unit(2, Key::charKey(static_cast<std::uint8_t>(bytes[1]), Mod::Alt));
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
      return unit(1, Key::charKey(27));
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
  if (bytes.size() == 1) return settled ? unit(1, Key::charKey(27)) : std::nullopt;
  const char next = bytes[1];
  if (next == 'P' && context.deviceStringExpected) return decodeDeviceString(bytes, settled);
  if (startsSequence(next)) return decodeSequence(bytes, 1, settled, false, context);
  if (next == Esc) return decodeDoubleEscape(bytes, settled, context);
  if (static_cast<std::uint8_t>(next) >= 0x80) return decodeCharacter(bytes, 1, settled, Mod::Alt);
  return unit(2, keyForByte(static_cast<std::uint8_t>(next), Mod::Alt, context.eraseCharacter));
}

// Decodes the unit at the front of `bytes` (which must not be empty): one
// byte, one UTF-8 character, ESC with a byte or a character (Alt with it),
// or one whole escape sequence. When the bytes end inside a unit, nothing is
// decoded unless `settled` says that no more will join them: then ESC alone
// is the Esc key, ESC [ and ESC O are Alt-[ and Alt-O, and any other
// unfinished piece is one KeyCode::Unknown.
Unit decodeUnit(std::string_view bytes, bool settled, const DecodeContext& context) {
  const auto first = static_cast<std::uint8_t>(bytes[0]);
  if (first == Esc) return decodeEscape(bytes, settled, context);
  if (first < 0x80) return unit(1, keyForByte(first, Mod::None, context.eraseCharacter));
  return decodeCharacter(bytes, 0, settled, Mod::None);
}

}  // namespace

// Backspace keys send DEL or, on some terminals, ^H. Any other erase
// character (disabled, or set to a letter) is no key's: taking it for
// Backspace would take that character away, so DEL stays Backspace then.
KeyDecoder::KeyDecoder(std::uint8_t eraseCharacter)
    : eraseCharacter_(eraseCharacter == 8 ? 8 : 127) {}

void KeyDecoder::feed(std::string_view bytes, Nanos now) {
  if (bytes.empty()) return;
  if (head_ >= CompactionThreshold) {
    bytes_.erase(0, head_);
    for (std::size_t& p : pauses_) p -= head_;
    head_ = 0;
  }
  if (head_ < bytes_.size() && now - lastArrival_ >= SequenceTimeout) {
    pauses_.push_back(bytes_.size());
  }
  bytes_.append(bytes);
  lastArrival_ = now;
}

std::optional<DecodedInput> KeyDecoder::next(Nanos now) {
  while (events_.empty() && head_ < bytes_.size()) {
    const bool settled = !pauses_.empty() || now - lastArrival_ >= SequenceTimeout;
    const DecodeContext context{eraseCharacter_, cursorReportExpected_, deviceStringExpected_};
    auto unit = decodeUnit(undecoded(), settled, context);
    if (!unit) break;
    consume(unit->length);
    take(std::move(unit->events));
  }
  if (events_.empty()) return std::nullopt;
  DecodedInput e = events_.front();
  events_.pop_front();
  return e;
}

std::optional<Nanos> KeyDecoder::deadline() const {
  if (!events_.empty()) return lastArrival_;
  if (head_ >= bytes_.size()) return std::nullopt;
  // Bytes before a pause, and a whole unit, are ready now; only an
  // unfinished unit waits for the timeout.
  const DecodeContext context{eraseCharacter_, cursorReportExpected_, deviceStringExpected_};
  if (!pauses_.empty() || decodeUnit(undecoded(), false, context)) return lastArrival_;
  return lastArrival_ + SequenceTimeout;
}

void KeyDecoder::expectCursorReport(bool expected) {
  cursorReportExpected_ = expected;
}

void KeyDecoder::clear() {
  bytes_.clear();
  head_ = 0;
  pauses_.clear();
  events_.clear();
}

// The bytes up to the first pause, or all of them.
std::string_view KeyDecoder::undecoded() const {
  const std::size_t end = pauses_.empty() ? bytes_.size() : pauses_.front();
  return std::string_view(bytes_).substr(head_, end - head_);
}

void KeyDecoder::consume(std::size_t length) {
  head_ += length;
  while (!pauses_.empty() && pauses_.front() <= head_) pauses_.erase(pauses_.begin());
  if (head_ == bytes_.size()) {
    bytes_.clear();
    head_ = 0;
  }
}

void KeyDecoder::take(InputEvents events) {
  if (std::any_of(events.begin(), events.end(), isCursorReport)) cursorReportExpected_ = false;
  for (DecodedInput& e : events) events_.push_back(std::move(e));
}

}  // namespace pelmora
