#include "platform/linux/key_decoder.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {
namespace {

using namespace std::literals;
using Events = std::vector<DecodedInput>;
using Kind = TerminalReply::Kind;

constexpr Nanos Start = 1'000'000'000;
constexpr Nanos Timeout = KeyDecoder::SequenceTimeout;
constexpr Nanos Millis = 1'000'000;

Key C(std::uint8_t c, std::uint8_t mods = Mod::None) {
  return Key::charKey(c, mods);
}
Key N(KeyCode code, std::uint8_t mods = Mod::None) {
  return Key::namedKey(code, mods);
}
constexpr std::uint8_t Shift = Mod::Shift;
constexpr std::uint8_t Alt = Mod::Alt;
constexpr std::uint8_t Ctrl = Mod::Ctrl;
const Key Unknown = N(KeyCode::Unknown);

TerminalReply flagsReply(int flags) {
  TerminalReply r{Kind::KeyboardFlags};
  r.flags = flags;
  return r;
}
TerminalReply cursorReply(int row, int column) {
  TerminalReply r{Kind::CursorPosition};
  r.row = row;
  r.column = column;
  return r;
}
const TerminalReply AttributesReply{Kind::DeviceAttributes};
const TerminalReply OtherReply{Kind::Other};

// Readable names, so that a failing row shows which key came out.
// clang-format off
constexpr std::array<std::string_view, 32> KeyNames = {
    "Char",   "Backspace", "Tab",   "Enter", "Esc",      "Up",
    "Down",   "Left",      "Right", "Home",  "End",      "Ins",
    "Del",    "PgUp",      "PgDn",  "F1",    "F2",       "F3",
    "F4",     "F5",        "F6",    "F7",    "F8",       "F9",
    "F10",    "F11",       "F12",   "Break", "Modifier", "Glyph",
    "Unrepresentable",     "Unknown"};
// clang-format on
static_assert(KeyNames.size() == static_cast<std::size_t>(KeyCode::Unknown) + 1);

std::string describe(const Key& key) {
  std::string out;
  if (key.modifiers & Mod::Shift) out += "Shift-";
  if (key.modifiers & Mod::Alt) out += "Alt-";
  if (key.modifiers & Mod::Ctrl) out += "Ctrl-";
  if (key.modifiers & ~(Mod::Shift | Mod::Alt | Mod::Ctrl)) out += "?-";
  if (key.code != KeyCode::Character) {
    out += KeyNames[static_cast<std::size_t>(key.code)];
    if (key.character != 0) out += "#" + std::to_string(key.character);
  } else if (key.character > ' ' && key.character < 127) {
    out += std::string{'\'', static_cast<char>(key.character), '\''};
  } else {
    out += "#" + std::to_string(key.character);
  }
  return out;
}

std::string describe(const DecodedInput& input) {
  if (input.key && input.reply) return "key and reply";
  if (input.key) return describe(*input.key);
  const TerminalReply& r = *input.reply;
  return "reply " + std::to_string(static_cast<int>(r.kind)) + " flags " + std::to_string(r.flags) +
         " at " + std::to_string(r.row) + "," + std::to_string(r.column) + " style " +
         std::to_string(r.style);
}

std::vector<std::string> describeAll(const Events& events) {
  std::vector<std::string> out;
  for (const DecodedInput& e : events) out.push_back(describe(e));
  return out;
}

std::string printable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1B) {
      out += "ESC ";
    } else if (b < ' ' || b >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X ", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// Everything the decoder has for `now`.
Events drain(KeyDecoder& decoder, Nanos now) {
  Events out;
  while (std::optional<DecodedInput> e = decoder.next(now)) out.push_back(*e);
  return out;
}

struct Case {
  std::string_view bytes;
  Events expected;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << "[" << printable(c.bytes) << "]";
}

// Bytes that a terminal writes at once: they decode without waiting for the
// sequence timeout, and leave nothing behind.
class KeyDecoderTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, DecodesAtOnce) {
  KeyDecoder decoder;
  decoder.feed(GetParam().bytes, Start);
  EXPECT_EQ(describeAll(drain(decoder, Start)), describeAll(GetParam().expected));
  EXPECT_EQ(decoder.deadline(), std::nullopt);
  EXPECT_TRUE(drain(decoder, Start + Timeout).empty());
}

// A slow link may deliver a sequence in two reads; within the timeout that
// changes nothing, wherever the cut falls.
TEST_P(KeyDecoderTable, DecodesTheSameSplitAnywhere) {
  const std::string_view bytes = GetParam().bytes;
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    KeyDecoder decoder;
    decoder.feed(bytes.substr(0, cut), Start);
    Events got = drain(decoder, Start);
    decoder.feed(bytes.substr(cut), Start + Timeout - 1);
    const Events rest = drain(decoder, Start + Timeout - 1);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(describeAll(got), describeAll(GetParam().expected))
        << "cut after " << cut << " bytes";
  }
}

const Case PlainBytes[] = {
    {"a", {C('a')}},
    {"Ab1 ", {C('A'), C('b'), C('1'), C(' ')}},
    {"\r", {C(13)}},
    {"\n", {C(10)}},
    {"\t", {C(9)}},
    {"\x08", {C(8)}},  // Ctrl-H, not the terminal's Backspace
    {"\x7f", {N(KeyCode::Backspace)}},
    {"\x03", {C(3)}},
    {"\0"sv, {C(0)}},
    {"\x1d\x1c\x14", {C(29), C(28), C(20)}},
};
INSTANTIATE_TEST_SUITE_P(PlainBytes, KeyDecoderTable, ::testing::ValuesIn(PlainBytes));

const Case Characters[] = {
    {"\u00e9", {C(130)}},  // é
    {"\u00c7", {C(128)}},
    {"\u00ff", {C(152)}},
    // Characters shown for control codes are those characters, not the keys.
    {"\u263a", {Key::glyphKey(1)}},   // ☺
    {"\u2665", {Key::glyphKey(3)}},   // ♥
    {"\u266a", {Key::glyphKey(13)}},  // ♪
    {"\u2190", {Key::glyphKey(27)}},  // ←
    {"\u2302", {C(127)}},             // ⌂
    {"\u2591\u2588", {C(176), C(219)}},
    {"\u00b5", {C(230)}},  // micro sign
    {"\u03bc", {C(230)}},  // Greek mu, what many keyboards type for it
    {"\u00a0", {C(255)}},
    {"\u20ac", {N(KeyCode::Unrepresentable)}},  // €
    {"\u65e5", {N(KeyCode::Unrepresentable)}},
    {"\U0001F600", {N(KeyCode::Unrepresentable)}},
    {"x\u20acy", {C('x'), N(KeyCode::Unrepresentable), C('y')}},
    // Broken UTF-8 is never characters; the byte that broke it is read anew.
    {"\xff", {Unknown}},
    {"\x80z", {Unknown, C('z')}},
    {"\xc3(", {Unknown, C('(')}},
    {"\xe2\x82(", {Unknown, C('(')}},
    {"\xc0\xaf", {Unknown, Unknown}},                            // overlong '/'
    {"\xed\xa0\x80", {Unknown, Unknown, Unknown}},               // a surrogate
    {"\xf4\x90\x80\x80", {Unknown, Unknown, Unknown, Unknown}},  // past U+10FFFF
};
INSTANTIATE_TEST_SUITE_P(Characters, KeyDecoderTable, ::testing::ValuesIn(Characters));

const Case CursorKeys[] = {
    {"\x1b[A", {N(KeyCode::Up)}},
    {"\x1b[B", {N(KeyCode::Down)}},
    {"\x1b[C", {N(KeyCode::Right)}},
    {"\x1b[D", {N(KeyCode::Left)}},
    {"\x1bOA", {N(KeyCode::Up)}},
    {"\x1bOB", {N(KeyCode::Down)}},
    {"\x1bOC", {N(KeyCode::Right)}},
    {"\x1bOD", {N(KeyCode::Left)}},
    {"\x1b[D\x1b[C", {N(KeyCode::Left), N(KeyCode::Right)}},
};
INSTANTIATE_TEST_SUITE_P(CursorKeys, KeyDecoderTable, ::testing::ValuesIn(CursorKeys));

const Case EditingKeys[] = {
    // xterm and VTE, normal and application cursor mode
    {"\x1b[H", {N(KeyCode::Home)}},
    {"\x1b[F", {N(KeyCode::End)}},
    {"\x1bOH", {N(KeyCode::Home)}},
    {"\x1bOF", {N(KeyCode::End)}},
    // the Linux console, tmux, screen and other VT220-like terminals
    {"\x1b[1~", {N(KeyCode::Home)}},
    {"\x1b[4~", {N(KeyCode::End)}},
    // rxvt
    {"\x1b[7~", {N(KeyCode::Home)}},
    {"\x1b[8~", {N(KeyCode::End)}},
    // everyone
    {"\x1b[2~", {N(KeyCode::Ins)}},
    {"\x1b[3~", {N(KeyCode::Del)}},
    {"\x1b[5~", {N(KeyCode::PgUp)}},
    {"\x1b[6~", {N(KeyCode::PgDn)}},
};
INSTANTIATE_TEST_SUITE_P(EditingKeys, KeyDecoderTable, ::testing::ValuesIn(EditingKeys));

const Case FunctionKeys[] = {
    // xterm, VTE, kitty
    {"\x1bOP", {N(KeyCode::F1)}},
    {"\x1bOQ", {N(KeyCode::F2)}},
    {"\x1bOR", {N(KeyCode::F3)}},
    {"\x1bOS", {N(KeyCode::F4)}},
    {"\x1b[P", {N(KeyCode::F1)}},
    {"\x1b[Q", {N(KeyCode::F2)}},
    {"\x1b[R", {N(KeyCode::F3)}},
    {"\x1b[S", {N(KeyCode::F4)}},
    {"\x1b[13~", {N(KeyCode::F3)}},  // kitty's F3
    {"\x1b[15~", {N(KeyCode::F5)}},
    {"\x1b[17~", {N(KeyCode::F6)}},
    {"\x1b[18~", {N(KeyCode::F7)}},
    {"\x1b[19~", {N(KeyCode::F8)}},
    {"\x1b[20~", {N(KeyCode::F9)}},
    {"\x1b[21~", {N(KeyCode::F10)}},
    {"\x1b[23~", {N(KeyCode::F11)}},
    {"\x1b[24~", {N(KeyCode::F12)}},
    // rxvt and VT220
    {"\x1b[11~", {N(KeyCode::F1)}},
    {"\x1b[12~", {N(KeyCode::F2)}},
    {"\x1b[14~", {N(KeyCode::F4)}},
    // the Linux console
    {"\x1b[[A", {N(KeyCode::F1)}},
    {"\x1b[[B", {N(KeyCode::F2)}},
    {"\x1b[[C", {N(KeyCode::F3)}},
    {"\x1b[[D", {N(KeyCode::F4)}},
    {"\x1b[[E", {N(KeyCode::F5)}},
    {"\x1b[[F", {Unknown}},
};
INSTANTIATE_TEST_SUITE_P(FunctionKeys, KeyDecoderTable, ::testing::ValuesIn(FunctionKeys));

const Case XtermModifiers[] = {
    {"\x1b[1;5D", {N(KeyCode::Left, Ctrl)}},
    {"\x1b[1;5C", {N(KeyCode::Right, Ctrl)}},
    {"\x1b[1;5H", {N(KeyCode::Home, Ctrl)}},
    {"\x1b[1;5F", {N(KeyCode::End, Ctrl)}},
    {"\x1b[5;5~", {N(KeyCode::PgUp, Ctrl)}},
    {"\x1b[6;5~", {N(KeyCode::PgDn, Ctrl)}},
    {"\x1b[3;5~", {N(KeyCode::Del, Ctrl)}},
    {"\x1b[2;2~", {N(KeyCode::Ins, Shift)}},
    {"\x1b[1;2A", {N(KeyCode::Up, Shift)}},
    {"\x1b[1;3B", {N(KeyCode::Down, Alt)}},
    {"\x1b[1;6D", {N(KeyCode::Left, Shift | Ctrl)}},
    {"\x1b[1;7C", {N(KeyCode::Right, Alt | Ctrl)}},
    {"\x1b[1;5~", {N(KeyCode::Home, Ctrl)}},  // VT220-style Home and End with a modifier
    {"\x1b[4;5~", {N(KeyCode::End, Ctrl)}},
    {"\x1b[1;1D", {N(KeyCode::Left)}},
    {"\x1b[1;9D", {Unknown}},  // Super or Meta, which a PC keyboard lacks
    {"\x1b[Z", {N(KeyCode::Tab, Shift)}},
    {"\x1b[1;2P", {N(KeyCode::F1, Shift)}},
    {"\x1b[1;5Q", {N(KeyCode::F2, Ctrl)}},
    {"\x1b[1;3R", {N(KeyCode::F3, Alt)}},
    {"\x1b[1;2R", {N(KeyCode::F3, Shift)}},  // no position report is awaited
    {"\x1b[1;5S", {N(KeyCode::F4, Ctrl)}},
    {"\x1b[15;2~", {N(KeyCode::F5, Shift)}},
    {"\x1b[17;5~", {N(KeyCode::F6, Ctrl)}},
    {"\x1b[18;3~", {N(KeyCode::F7, Alt)}},
    {"\x1b[19;2~", {N(KeyCode::F8, Shift)}},
    {"\x1b[20;5~", {N(KeyCode::F9, Ctrl)}},
    {"\x1b[21;3~", {N(KeyCode::F10, Alt)}},
    {"\x1b[23;2~", {N(KeyCode::F11, Shift)}},
    {"\x1b[24;5~", {N(KeyCode::F12, Ctrl)}},
    {"\x1b[24;3~", {N(KeyCode::F12, Alt)}},
    // older xterms and konsole put the modifier into SS3
    {"\x1bO2P", {N(KeyCode::F1, Shift)}},
    {"\x1bO1;5S", {N(KeyCode::F4, Ctrl)}},
    {"\x1bO5D", {N(KeyCode::Left, Ctrl)}},
    // xterm's modifyOtherKeys
    {"\x1b[27;5;99~", {C(3)}},
    {"\x1b[27;5;13~", {C(10)}},
    // what xterm 379 sends at level 2 for Shift-A and Alt-a
    {"\x1b[27;2;65~", {C('A')}},
    {"\x1b[27;3;97~", {C('a', Alt)}},
    {"\x1b[27;5;127~", {C(127)}},
};
INSTANTIATE_TEST_SUITE_P(XtermModifiers, KeyDecoderTable, ::testing::ValuesIn(XtermModifiers));

const Case RxvtModifiers[] = {
    {"\x1b[a", {N(KeyCode::Up, Shift)}},
    {"\x1b[d", {N(KeyCode::Left, Shift)}},
    {"\x1bOa", {N(KeyCode::Up, Ctrl)}},
    {"\x1bOb", {N(KeyCode::Down, Ctrl)}},
    {"\x1bOc", {N(KeyCode::Right, Ctrl)}},
    {"\x1bOd", {N(KeyCode::Left, Ctrl)}},
    {"\x1b[2$", {N(KeyCode::Ins, Shift)}},
    {"\x1b[3^", {N(KeyCode::Del, Ctrl)}},
    {"\x1b[7^", {N(KeyCode::Home, Ctrl)}},
    {"\x1b[8^", {N(KeyCode::End, Ctrl)}},
    {"\x1b[7$", {N(KeyCode::Home, Shift)}},
    {"\x1b[5^", {N(KeyCode::PgUp, Ctrl)}},
    {"\x1b[6@", {N(KeyCode::PgDn, Shift | Ctrl)}},
    {"\x1b[11^", {N(KeyCode::F1, Ctrl)}},
    {"\x1b[11@", {N(KeyCode::F1, Shift | Ctrl)}},
    {"\x1b[24^", {N(KeyCode::F12, Ctrl)}},
    {"\x1b[23$", {N(KeyCode::F11, Shift)}},
    {"\x1b[24$", {N(KeyCode::F12, Shift)}},
    // Shift-F3 to Shift-F10 as F13 to F20, also on the Linux console
    {"\x1b[25~", {N(KeyCode::F3, Shift)}},
    {"\x1b[34~", {N(KeyCode::F10, Shift)}},
    {"\x1b[25^", {N(KeyCode::F3, Shift | Ctrl)}},
    // Alt as a further ESC
    {"\x1b\x1b[D", {N(KeyCode::Left, Alt)}},
    {"\x1b\x1bOA", {N(KeyCode::Up, Alt)}},
    {"\x1b\x1b[2$", {N(KeyCode::Ins, Shift | Alt)}},
    {"\x1b\x1b[11~", {N(KeyCode::F1, Alt)}},
    {"\x1b\x1b[1;5D", {N(KeyCode::Left, Alt | Ctrl)}},
};
INSTANTIATE_TEST_SUITE_P(RxvtModifiers, KeyDecoderTable, ::testing::ValuesIn(RxvtModifiers));

const Case AltKeys[] = {
    {"\x1b"
     "a",
     {C('a', Alt)}},
    {"\x1b"
     "A",
     {C('A', Alt)}},
    {"\x1b"
     "1",
     {C('1', Alt)}},
    {"\x1b-", {C('-', Alt)}},
    {"\x1b\r", {N(KeyCode::Enter, Alt)}},
    {"\x1b\t", {N(KeyCode::Tab, Alt)}},
    {"\x1b\x7f", {N(KeyCode::Backspace, Alt)}},
    {"\x1b\x03", {C(3, Alt)}},
    {"\x1b\u00e9", {C(130, Alt)}},
    {"\x1b\u20ac", {Unknown}},
    {"\x1b\xff", {Unknown}},
    {"\x1b"
     "ab",
     {C('a', Alt), C('b')}},
    {"\x1b\x1b"
     "a",
     {N(KeyCode::Esc, Alt), C('a')}},
};
INSTANTIATE_TEST_SUITE_P(AltKeys, KeyDecoderTable, ::testing::ValuesIn(AltKeys));

const Case ProgressiveKeys[] = {
    // Enter, Tab, Esc and Backspace as a PC keyboard types them
    {"\x1b[27u", {C(27)}},
    {"\x1b[13u", {C(13)}},
    {"\x1b[9u", {C(9)}},
    {"\x1b[127u", {N(KeyCode::Backspace)}},
    {"\x1b[127;5u", {C(127)}},  // Ctrl-Backspace types 127
    {"\x1b[13;5u", {C(10)}},    // Ctrl-Enter is Ctrl-J
    {"\x1b[13;2u", {C(13)}},
    {"\x1b[9;2u", {N(KeyCode::Tab, Shift)}},
    {"\x1b[27;3u", {N(KeyCode::Esc, Alt)}},
    {"\x1b[13;3u", {N(KeyCode::Enter, Alt)}},
    // text keys
    {"\x1b[97u", {C('a')}},
    {"\x1b[97;2u", {C('A')}},
    {"\x1b[97:65;2u", {C('A')}},
    {"\x1b[97;65u", {C('A')}},   // Caps Lock
    {"\x1b[97;66u", {C('a')}},   // Caps Lock and Shift
    {"\x1b[97;129u", {C('a')}},  // Num Lock changes nothing
    {"\x1b[49;2u", {C('!')}},
    {"\x1b[97:65;2;65u", {C('A')}},
    {"\x1b[97;;97:98u", {C('a'), C('b')}},  // the text the key typed
    {"\x1b[97;3u", {C('a', Alt)}},
    {"\x1b[233u", {C(130)}},
    {"\x1b[233;2u", {C(144)}},
    {"\x1b[8364u", {N(KeyCode::Unrepresentable)}},
    {"\x1b[97;9u", {Unknown}},  // Super-a
    // Ctrl with a key types a control character, by the key's place
    {"\x1b[99;5u", {C(3)}},
    {"\x1b[99;6u", {C(3)}},
    {"\x1b[99;7u", {C(3, Alt)}},
    {"\x1b[1089::99;5u", {C(3)}},  // Cyrillic layout, the key of C
    {"\x1b[50;5u", {C(0)}},        // Ctrl-2
    {"\x1b[54;5u", {C(30)}},       // Ctrl-6 is Ctrl-^
    {"\x1b[45;5u", {C(31)}},       // Ctrl-minus is Ctrl-_
    {"\x1b[45;6u", {C(31)}},
    {"\x1b[91;5u", {C(27)}},
    {"\x1b[93;5u", {C(29)}},
    {"\x1b[92;5u", {C(28)}},
    // modifier keys alone
    {"\x1b[57441;2u", {N(KeyCode::Modifier, Shift)}},
    {"\x1b[57442;5u", {N(KeyCode::Modifier, Ctrl)}},
    {"\x1b[57443;3u", {N(KeyCode::Modifier, Alt)}},
    {"\x1b[57447;2:1u", {N(KeyCode::Modifier, Shift)}},
    {"\x1b[57448;5u", {N(KeyCode::Modifier, Ctrl)}},
    {"\x1b[57449;3u", {N(KeyCode::Modifier, Alt)}},
    {"\x1b[57444;9u", {Unknown}},  // Super alone
    // repeats are keys, releases nothing
    {"\x1b[97;1:2u", {C('a')}},
    {"\x1b[97;1:3u", {}},
    {"\x1b[57441;1:3u", {}},
    {"\x1b[1;1:3D", {}},
    {"\x1b[1;5:3D", {}},
    {"\x1b[2;1:3~", {}},
    {"\x1b[1;5:2D", {N(KeyCode::Left, Ctrl)}},
    // Pause/Break
    {"\x1b[57362;5u", {BreakKeystroke}},
    {"\x1b[57362u", {N(KeyCode::Break)}},
    // the keypad
    {"\x1b[57399u", {C('0')}},
    {"\x1b[57411;2u", {C('*')}},
    {"\x1b[57414u", {C(13)}},
    {"\x1b[57417;5u", {N(KeyCode::Left, Ctrl)}},
    {"\x1b[57426u", {N(KeyCode::Del)}},
    // functional keys that a PC keyboard lacks
    {"\x1b[57359u", {Unknown}},
    {"\x1b[57376u", {Unknown}},
};
INSTANTIATE_TEST_SUITE_P(ProgressiveKeys, KeyDecoderTable, ::testing::ValuesIn(ProgressiveKeys));

const Case Replies[] = {
    {"\x1b[?1u", {flagsReply(1)}},
    {"\x1b[?u", {flagsReply(0)}},
    {"\x1b[?31u", {flagsReply(31)}},
    {"\x1b[?62;22c", {AttributesReply}},
    {"\x1b[?6c", {AttributesReply}},
    {"\x1b[?1u\x1b[?62;22c", {flagsReply(1), AttributesReply}},
    {"\x1b[>1;4000;29c", {OtherReply}},
    {"\x1b[?1;2$y", {OtherReply}},
    {"\x1b[0n", {OtherReply}},
    {"\x1b[?5;10R", {cursorReply(5, 10)}},
    {"\x1b[5;10R", {Unknown}},  // no position report is awaited
    // a key pressed just before the answer
    {"a\x1b[?1u", {C('a'), flagsReply(1)}},
    {"\x1b\x1b[?1u", {C(27), flagsReply(1)}},
    {"\x1b\x1b[?62c", {C(27), AttributesReply}},
};
INSTANTIATE_TEST_SUITE_P(Replies, KeyDecoderTable, ::testing::ValuesIn(Replies));

const Case Malformed[] = {
    {"\x1b[99~", {Unknown}},
    {"\x1b[1;5X", {Unknown}},
    {"\x1b[9D", {Unknown}},
    {"\x1b[1;2;3D", {Unknown}},
    {"\x1b[1::5D", {Unknown}},
    {"\x1b[1;5:3:4:5D", {Unknown}},
    {"\x1b[2 A", {Unknown}},
    {"\x1b[1  A", {Unknown}},
    {"\x1b[1;5q", {Unknown}},
    {"\x1b[99999999999~", {Unknown}},
    {"\x1b[1;99999999999D", {Unknown}},
    {"\x1b[12345678901234567890123456789012345678901234567890x", {Unknown}},
    {"\x1b[$", {Unknown}},
    {"\x1b[1;5$", {Unknown}},
    {"\x1bOZ", {Unknown}},
    {"\x1bO1;2;3P", {Unknown}},
    {"\x1b[0u", {Unknown}},
    {"\x1b[57344u", {Unknown}},
    {"\x1b[1:2:3:4u", {Unknown}},
    {"\x1b[97;1:1:1u", {Unknown}},
    // a byte that no sequence holds ends it, and is read anew
    {"\x1b[1;5\r", {Unknown, C(13)}},
    {"\x1b[1\0"sv, {Unknown, C(0)}},
    {"\x1b[1;5\x1b[A", {Unknown, N(KeyCode::Up)}},
    {"\x1bO1\x1bOA", {Unknown, N(KeyCode::Up)}},
    {"\x1b[1;5\u00e9", {Unknown, C(130)}},
    // bracketed paste markers frame typed text
    {"\x1b[200~ab\x1b[201~", {C('a'), C('b')}},
};
INSTANTIATE_TEST_SUITE_P(Malformed, KeyDecoderTable, ::testing::ValuesIn(Malformed));

Events decodeAtOnce(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.feed(bytes, Start);
  return drain(decoder, Start);
}

// Every function key with each modifier that a PC keyboard has, in xterm's
// form (also VTE's, kitty's, tmux's and screen's) and in rxvt's.
TEST(KeyDecoderFunctionKeys, EveryModifierOnEveryFunctionKey) {
  const std::string_view xtermF1toF4 = "PQRS";
  const int tildeNumbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  const std::pair<int, std::uint8_t> parameters[] = {
      {2, Shift}, {3, Alt}, {5, Ctrl}, {6, Shift | Ctrl}, {7, Alt | Ctrl}};
  for (int k = 0; k < 12; ++k) {
    const auto f = static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + k);
    const std::string number = std::to_string(tildeNumbers[k]);
    for (const auto& [parameter, mods] : parameters) {
      const std::string m = std::to_string(parameter);
      const std::string xterm =
          k < 4 ? "\x1b[1;" + m + xtermF1toF4[k] : "\x1b[" + number + ";" + m + "~";
      EXPECT_EQ(describeAll(decodeAtOnce(xterm)), describeAll({N(f, mods)})) << printable(xterm);
    }
    const std::pair<std::string, Key> rxvt[] = {
        {"\x1b[" + number + "^", N(f, Ctrl)},
        {"\x1b[" + number + "@", N(f, Shift | Ctrl)},
        {"\x1b\x1b[" + number + "~", N(f, Alt)},
        {"\x1b\x1b[" + number + "^", N(f, Alt | Ctrl)},
    };
    for (const auto& [bytes, key] : rxvt) {
      EXPECT_EQ(describeAll(decodeAtOnce(bytes)), describeAll({key})) << printable(bytes);
    }
  }
}

// ESC before any key's sequence adds Alt to that key, as rxvt and older
// xterms send it; a character that the code page lacks is no key with Alt.
TEST(KeyDecoderAlt, AFurtherEscAddsAltToEveryNamedKey) {
  const std::span<const Case> tables[] = {CursorKeys,     EditingKeys,   FunctionKeys,
                                          XtermModifiers, RxvtModifiers, ProgressiveKeys};
  for (const std::span<const Case> table : tables) {
    for (const Case& c : table) {
      const bool introduced = c.bytes.starts_with("\x1b[") || c.bytes.starts_with("\x1bO");
      if (!introduced || c.expected.size() != 1 || !c.expected[0].key) continue;
      Key key = *c.expected[0].key;
      if (key.code == KeyCode::Character || key.code == KeyCode::Unknown) continue;
      key.modifiers |= Mod::Alt;
      if (key.code == KeyCode::Unrepresentable) key = Unknown;  // nothing types it with Alt
      const std::string bytes = "\x1b" + std::string(c.bytes);
      EXPECT_EQ(describeAll(decodeAtOnce(bytes)), describeAll({key})) << printable(bytes);
    }
  }
}

// Bytes that end inside a unit: nothing until the timeout, then what they
// are on their own.
class KeyDecoderTimeout : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTimeout, WaitsThenDecodesAlone) {
  KeyDecoder decoder;
  decoder.feed(GetParam().bytes, Start);
  EXPECT_TRUE(drain(decoder, Start + Timeout - 1).empty());
  EXPECT_EQ(decoder.deadline(), Start + Timeout);
  EXPECT_EQ(describeAll(drain(decoder, Start + Timeout)), describeAll(GetParam().expected));
  EXPECT_EQ(decoder.deadline(), std::nullopt);
}

const Case Unfinished[] = {
    {"\x1b", {C(27)}},        {"\x1b\x1b", {N(KeyCode::Esc, Alt)}},
    {"\x1b[", {C('[', Alt)}}, {"\x1bO", {C('O', Alt)}},
    {"\x1b[1;5", {Unknown}},  {"\x1b[[", {Unknown}},
    {"\x1bO1", {Unknown}},    {"\x1b\x1b[", {Unknown}},
    {"\x1b[?1", {Unknown}},   {"\xc3", {Unknown}},
    {"\xe2\x82", {Unknown}},  {"\x1b\xc3", {Unknown}},
};
INSTANTIATE_TEST_SUITE_P(Unfinished, KeyDecoderTimeout, ::testing::ValuesIn(Unfinished));

// ESC, then a pause longer than the timeout, then the rest: the ESC was the
// Esc key and the rest was typed, whether or not the keyboard looked in
// between.
TEST(KeyDecoderPause, EscBeforeAPauseIsTheEscKey) {
  const Events expected = {C(27), C('['), C('A')};
  for (const bool lookedBetween : {false, true}) {
    KeyDecoder decoder;
    decoder.feed("\x1b", Start);
    Events got = lookedBetween ? drain(decoder, Start + Timeout) : Events{};
    decoder.feed("[A", Start + Timeout + 20 * Millis);
    const Events rest = drain(decoder, Start + Timeout + 20 * Millis);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(describeAll(got), describeAll(expected)) << "looked between: " << lookedBetween;
  }
}

TEST(KeyDecoderPause, ASequenceCutByAPauseIsOneUnknownKey) {
  KeyDecoder decoder;
  decoder.feed("\x1b[1;", Start);
  decoder.feed("5D", Start + Timeout);
  EXPECT_EQ(describeAll(drain(decoder, Start + Timeout)), describeAll({Unknown, C('5'), C('D')}));
}

// Each read restarts the wait, so a sequence that trickles in byte by byte
// stays whole as long as no gap reaches the timeout.
TEST(KeyDecoderPause, EveryArrivalRestartsTheTimeout) {
  KeyDecoder decoder;
  const std::string_view bytes = "\x1b[24;5~";
  Nanos now = Start;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    decoder.feed(bytes.substr(i, 1), now);
    EXPECT_EQ(decoder.deadline(), now + Timeout);
    now += Timeout - 1;
    EXPECT_TRUE(drain(decoder, now).empty());
  }
  decoder.feed(bytes.substr(bytes.size() - 1), now);
  EXPECT_EQ(describeAll(drain(decoder, now)), describeAll({N(KeyCode::F12, Ctrl)}));
}

TEST(KeyDecoderDeadline, OnlyWhileBytesOrEventsWait) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.deadline(), std::nullopt);
  decoder.feed("a\x1b", Start);
  EXPECT_EQ(decoder.deadline(), Start);  // the 'a' is ready at once
  ASSERT_TRUE(decoder.next(Start));
  EXPECT_EQ(decoder.deadline(), Start + Timeout);
  decoder.feed("[", Start + 2 * Timeout);
  EXPECT_EQ(decoder.deadline(), Start + 2 * Timeout);  // the ESC before the pause is ready
  ASSERT_TRUE(decoder.next(Start + 2 * Timeout));
  ASSERT_TRUE(decoder.next(Start + 2 * Timeout));
  EXPECT_EQ(decoder.deadline(), std::nullopt);

  // One key that types two characters: the second waits with no bytes left.
  decoder.feed("\x1b[97;;97:98u", Start + Millis);
  ASSERT_TRUE(decoder.next(Start + Millis));
  ASSERT_TRUE(decoder.deadline().has_value());
  EXPECT_LE(*decoder.deadline(), Start + Millis);
  ASSERT_TRUE(decoder.next(Start + Millis));
  EXPECT_EQ(decoder.deadline(), std::nullopt);
}

TEST(KeyDecoderCursorReport, CountsOnlyWhileAwaitedAndOnlyOnce) {
  KeyDecoder decoder;
  decoder.expectCursorReport(true);
  decoder.feed("x\x1b\x1b[24;80R\x1b[1;2R", Start);
  EXPECT_EQ(describeAll(drain(decoder, Start)),
            describeAll({C('x'), C(27), cursorReply(24, 80), N(KeyCode::F3, Shift)}));

  decoder.expectCursorReport(true);
  decoder.expectCursorReport(false);
  decoder.feed("\x1b[1;2R", Start);
  EXPECT_EQ(describeAll(drain(decoder, Start)), describeAll({N(KeyCode::F3, Shift)}));

  // F3 alone has no row and column, so it stays F3 while a report is awaited.
  decoder.expectCursorReport(true);
  decoder.feed("\x1b[R\x1b[3;4R", Start);
  EXPECT_EQ(describeAll(drain(decoder, Start)), describeAll({N(KeyCode::F3), cursorReply(3, 4)}));
}

TerminalReply styleReply(int style) {
  TerminalReply r{Kind::CursorStyle};
  r.style = style;
  return r;
}

// The answer to the question for the cursor style comes as a device control
// string, while it is awaited; ESC P is Alt-P otherwise.
TEST(KeyDecoderDeviceString, TheCursorStyleWhileAwaited) {
  const std::string answers = "\x1bP1$r6 q\x1b\\\x1bP0$r\x1b\\x";
  for (std::size_t cut = 1; cut <= answers.size(); ++cut) {
    KeyDecoder decoder;
    decoder.expectDeviceString(true);
    decoder.feed(answers.substr(0, cut), Start);
    Events got = drain(decoder, Start);
    decoder.feed(answers.substr(cut), Start + Millis);
    const Events rest = drain(decoder, Start + Millis);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(describeAll(got), describeAll({styleReply(6), OtherReply, C('x')})) << cut;
  }
  KeyDecoder decoder;
  decoder.feed("\x1bPa", Start);
  EXPECT_EQ(describeAll(drain(decoder, Start)), describeAll({C('P', Alt), C('a')}));
  // An answer that never ends is dropped once nothing more comes.
  decoder.expectDeviceString(true);
  decoder.feed("\x1bP1$r2", Start);
  EXPECT_TRUE(drain(decoder, Start).empty());
  EXPECT_TRUE(drain(decoder, Start + Timeout).empty());
  decoder.feed("y", Start + 2 * Timeout);
  EXPECT_EQ(describeAll(drain(decoder, Start + 2 * Timeout)), describeAll({C('y')}));
}

TEST(KeyDecoderClear, ForgetsUnfinishedBytesAndWaitingEvents) {
  KeyDecoder decoder;
  decoder.feed("\x1b[97;;97:98u", Start);
  ASSERT_TRUE(decoder.next(Start));
  decoder.feed("\x1b[1;", Start);
  decoder.clear();
  EXPECT_EQ(decoder.deadline(), std::nullopt);
  EXPECT_TRUE(drain(decoder, Start + Timeout).empty());
  decoder.feed("5D", Start + Timeout);
  EXPECT_EQ(describeAll(drain(decoder, Start + Timeout)), describeAll({C('5'), C('D')}));
}

// A long paste is decoded in place; what is left over keeps its pauses.
TEST(KeyDecoderLongInput, KeepsPausesAcrossALongPaste) {
  KeyDecoder decoder;
  const std::string paste(5000, 'x');
  decoder.feed(paste + "\x1b", Start);
  decoder.feed("[A", Start + 2 * Timeout);
  for (std::size_t i = 0; i < paste.size(); ++i) ASSERT_TRUE(decoder.next(Start + 2 * Timeout));
  decoder.feed("b", Start + 2 * Timeout + Millis);
  EXPECT_EQ(describeAll(drain(decoder, Start + 2 * Timeout + Millis)),
            describeAll({C(27), C('['), C('A'), C('b')}));
}

struct EraseCase {
  std::uint8_t erase;
  std::string_view bytes;
  Events expected;
};

void PrintTo(const EraseCase& c, std::ostream* out) {
  *out << "erase " << int{c.erase} << " [" << printable(c.bytes) << "]";
}

// Backspace is what the terminal's erase character says; with ^H as erase,
// DEL is what Ctrl-Backspace sends. An erase character that no Backspace key
// sends (disabled, or set to a letter) must not take a key away.
class KeyDecoderErase : public ::testing::TestWithParam<EraseCase> {};

TEST_P(KeyDecoderErase, BackspaceFollowsTheEraseCharacter) {
  KeyDecoder decoder(GetParam().erase);
  decoder.feed(GetParam().bytes, Start);
  EXPECT_EQ(describeAll(drain(decoder, Start)), describeAll(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyDecoderErase,
    ::testing::Values(EraseCase{127, "\x7f\x08", {N(KeyCode::Backspace), C(8)}},
                      EraseCase{8, "\x08\x7f", {C(8), C(127)}},
                      EraseCase{127, "\x1b\x7f", {N(KeyCode::Backspace, Alt)}},
                      EraseCase{0, "\x7f\0"sv, {N(KeyCode::Backspace), C(0)}},
                      EraseCase{'x', "x\x7f", {C('x'), N(KeyCode::Backspace)}},
                      EraseCase{21, "\x15\x7f", {C(21), N(KeyCode::Backspace)}}));

}  // namespace
}  // namespace pelmora
