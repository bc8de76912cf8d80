#include "platform/linux/key_tables.hpp"

#include <array>
#include <span>
#include <string_view>

#include "platform/cp437.hpp"

namespace pelmora {

namespace {

constexpr Key UnknownKey = Key::namedKey(KeyCode::Unknown);

InputEvents one(Key key) {
  return InputEvents{key};
}

// Whether a key went down, repeats while held, or came up; terminals report
// the last two only under the progressive keyboard protocol.
enum class KeyEventType : std::uint8_t { Press, Repeat, Release };

// The modifier field of a key sequence: "1 + bits" (Shift 1, Alt 2, Ctrl 4,
// then Super or Meta 8, Hyper 16, Meta 32, Caps Lock 64, Num Lock 128),
// optionally followed by ":event type".
struct KeyModifiers {
  std::uint8_t mods = Mod::None;  // the Shift, Alt and Ctrl bits of the key
  bool capsLock = false;
  // False when a modifier that a PC keyboard lacks (Super, Hyper, Meta) is
  // held, or the field holds a value that no terminal sends: the key is then
  // none that the program knows.
  bool known = true;
  KeyEventType event = KeyEventType::Press;
};

constexpr int PcModifierBits = 0x07;       // Shift, Alt, Ctrl
constexpr int ForeignModifierBits = 0x38;  // Super, Hyper, Meta
constexpr int CapsLockBit = 0x40;
constexpr int LargestField = 1 + 0xFF;

KeyEventType eventTypeOf(int value) {
  if (value == 2) return KeyEventType::Repeat;
  if (value == 3) return KeyEventType::Release;
  return KeyEventType::Press;
}

KeyModifiers modifiersOf(const ControlSequence& seq, std::size_t field) {
  KeyModifiers m;
  m.event = eventTypeOf(seq.value(field, 1));
  const int value = seq.valueOr(field, 1);
  if (value == 0) return m;  // like an empty field: no modifiers
  if (value < 0 || value > LargestField) {
    m.known = false;
    return m;
  }
  const int bits = value - 1;
  m.mods = static_cast<std::uint8_t>(bits & PcModifierBits);
  m.capsLock = (bits & CapsLockBit) != 0;
  m.known = (bits & ForeignModifierBits) == 0;
  return m;
}

// Enter, Tab, Esc, Backspace and the typed characters: what a PC keyboard
// types for them.

struct C0Key {
  KeyCode code;
  bool shiftCounts;  // Shift-Enter is Enter on a PC keyboard, Shift-Tab is not Tab
  Key alone;
  Key withCtrl;
};

constexpr std::array<C0Key, 4> C0Keys = {{
    {KeyCode::Enter, false, Key::charKey(13), Key::charKey(10)},
    {KeyCode::Tab, true, Key::charKey(9), Key::namedKey(KeyCode::Tab, Mod::Ctrl)},
    {KeyCode::Esc, false, Key::charKey(27), Key::namedKey(KeyCode::Esc, Mod::Ctrl)},
    {KeyCode::Backspace, false, Key::namedKey(KeyCode::Backspace), Key::charKey(127)},
}};

constexpr std::uint8_t NoControl = 0xFF;

// The control characters that terminals agree on for Ctrl with a key; the
// digits and signs among them follow the VT100's keyboard.
constexpr std::array<std::uint8_t, 128> ControlCharacters = [] {
  std::array<std::uint8_t, 128> t{};
  t.fill(NoControl);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<std::uint8_t>(c - 'a' + 1);
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<std::uint8_t>(c - 'A' + 1);
  t[' '] = 0;
  t['@'] = 0;
  t['2'] = 0;
  t['['] = 27;
  t['3'] = 27;
  t['\\'] = 28;
  t['4'] = 28;
  t[']'] = 29;
  t['5'] = 29;
  t['^'] = 30;
  t['6'] = 30;
  t['~'] = 30;
  t['_'] = 31;
  t['-'] = 31;  // Ctrl-minus is Ctrl-_ on a PC keyboard
  t['7'] = 31;
  t['/'] = 31;
  t['8'] = 127;
  t['?'] = 127;
  return t;
}();

// Byte 8 is Ctrl-H, never the Backspace key.
constexpr std::uint8_t NoEraseCharacter = 8;

KeyCode c0KeyOfByte(std::uint8_t byte, std::uint8_t eraseCharacter) {
  if (byte == eraseCharacter && byte != 8) return KeyCode::Backspace;
  switch (byte) {
    case 13:
      return KeyCode::Enter;
    case 9:
      return KeyCode::Tab;
    case 27:
      return KeyCode::Esc;
    default:
      return KeyCode::Character;
  }
}

// The control character that Ctrl types together with the key whose
// unshifted character is `key` (Ctrl-A is 1, Ctrl-2 is 0, Ctrl-[ is 27);
// nothing for keys that Ctrl leaves alone.
std::optional<std::uint8_t> controlCharacterFor(char32_t key) {
  if (key >= ControlCharacters.size() || ControlCharacters[key] == NoControl) return std::nullopt;
  return ControlCharacters[key];
}

}  // namespace

Key keyForC0Key(KeyCode code, std::uint8_t mods) {
  for (const C0Key& k : C0Keys) {
    if (k.code != code) continue;
    const auto held = static_cast<std::uint8_t>(k.shiftCounts ? mods : mods & ~Mod::Shift);
    if (held == Mod::None) return k.alone;
    if (held == Mod::Ctrl) return k.withCtrl;
    return Key::namedKey(code, held);
  }
  return Key::namedKey(KeyCode::Unknown);
}

Key keyForByte(std::uint8_t byte, std::uint8_t mods, std::uint8_t eraseCharacter) {
  const KeyCode c0 = c0KeyOfByte(byte, eraseCharacter);
  if (c0 != KeyCode::Character) return keyForC0Key(c0, mods);
  return Key::charKey(byte, mods);
}

Key withModifiers(Key key, std::uint8_t mods) {
  const auto all = static_cast<std::uint8_t>(key.modifiers | mods);
  switch (key.code) {
    case KeyCode::Character: {
      const KeyCode c0 = c0KeyOfByte(key.character, NoEraseCharacter);
      return c0 == KeyCode::Character ? Key::charKey(key.character, all) : keyForC0Key(c0, all);
    }
    case KeyCode::Unknown:
      return key;
    case KeyCode::Glyph:
      return Key::glyphKey(key.character, all);
    case KeyCode::Unrepresentable:
      // As keyForCharacter has it: with a modifier it is no typing at all.
      return all == Mod::None ? key : Key::namedKey(KeyCode::Unknown);
    default:
      return Key::namedKey(key.code, all);
  }
}

Key keyForCharacter(char32_t codePoint, std::uint8_t mods) {
  if (codePoint < 0x80) return Key::charKey(static_cast<std::uint8_t>(codePoint), mods);
  if (const auto code = cp437::codeFor(codePoint)) {
    return *code < ' ' ? Key::glyphKey(*code, mods) : Key::charKey(*code, mods);
  }
  return Key::namedKey(mods == Mod::None ? KeyCode::Unrepresentable : KeyCode::Unknown);
}

// The progressive keyboard protocol.

namespace {

// How a key number that stands for no character of text becomes a key.
enum class Role : std::uint8_t {
  C0Key,   // Enter, Tab, Esc, Backspace: what a PC keyboard types for them
  Named,   // the named key with the modifiers held
  Keypad,  // a keypad key that types the character it is labelled with
};

struct FunctionalKey {
  int number;
  Role role;
  KeyCode code = KeyCode::Character;
  char character = 0;
};

constexpr std::array<FunctionalKey, 41> FunctionalKeys = {{
    {13, Role::C0Key, KeyCode::Enter},
    {9, Role::C0Key, KeyCode::Tab},
    {27, Role::C0Key, KeyCode::Esc},
    {127, Role::C0Key, KeyCode::Backspace},
    {8, Role::C0Key, KeyCode::Backspace},
    {57362, Role::Named, KeyCode::Break},     // Pause
    {57441, Role::Named, KeyCode::Modifier},  // left Shift
    {57442, Role::Named, KeyCode::Modifier},  // left Ctrl
    {57443, Role::Named, KeyCode::Modifier},  // left Alt
    {57447, Role::Named, KeyCode::Modifier},  // right Shift
    {57448, Role::Named, KeyCode::Modifier},  // right Ctrl
    {57449, Role::Named, KeyCode::Modifier},  // right Alt
    {57453, Role::Named, KeyCode::Modifier},  // AltGr, the right Alt of many layouts
    {57399, Role::Keypad, KeyCode::Character, '0'},
    {57400, Role::Keypad, KeyCode::Character, '1'},
    {57401, Role::Keypad, KeyCode::Character, '2'},
    {57402, Role::Keypad, KeyCode::Character, '3'},
    {57403, Role::Keypad, KeyCode::Character, '4'},
    {57404, Role::Keypad, KeyCode::Character, '5'},
    {57405, Role::Keypad, KeyCode::Character, '6'},
    {57406, Role::Keypad, KeyCode::Character, '7'},
    {57407, Role::Keypad, KeyCode::Character, '8'},
    {57408, Role::Keypad, KeyCode::Character, '9'},
    {57409, Role::Keypad, KeyCode::Character, '.'},
    {57410, Role::Keypad, KeyCode::Character, '/'},
    {57411, Role::Keypad, KeyCode::Character, '*'},
    {57412, Role::Keypad, KeyCode::Character, '-'},
    {57413, Role::Keypad, KeyCode::Character, '+'},
    {57414, Role::C0Key, KeyCode::Enter},
    {57415, Role::Keypad, KeyCode::Character, '='},
    {57416, Role::Keypad, KeyCode::Character, ','},
    {57417, Role::Named, KeyCode::Left},
    {57418, Role::Named, KeyCode::Right},
    {57419, Role::Named, KeyCode::Up},
    {57420, Role::Named, KeyCode::Down},
    {57421, Role::Named, KeyCode::PgUp},
    {57422, Role::Named, KeyCode::PgDn},
    {57423, Role::Named, KeyCode::Home},
    {57424, Role::Named, KeyCode::End},
    {57425, Role::Named, KeyCode::Ins},
    {57426, Role::Named, KeyCode::Del},
}};

// Key numbers in this range name keys, not characters; those missing from
// the table above are keys that a PC keyboard lacks.
constexpr int FirstFunctionalNumber = 57344;
constexpr int LastFunctionalNumber = 63743;
constexpr int LastCodePoint = 0x10FFFF;

// What Shift types with a key of the US layout. Terminals say it themselves
// when asked for alternate keys or for the text; this guess is for when they
// were not asked.
constexpr std::string_view UnshiftedSigns = "`1234567890-=[]\\;',./";
constexpr std::string_view ShiftedSigns = "~!@#$%^&*()_+{}|:\"<>?";

const FunctionalKey* findFunctional(int number) {
  for (const FunctionalKey& k : FunctionalKeys) {
    if (k.number == number) return &k;
  }
  return nullptr;
}

// The keypad types its characters alone or with Shift; with Ctrl or Alt a
// PC keyboard makes other keys of them.
Key keypadKey(char character, std::uint8_t mods) {
  if (mods & (Mod::Ctrl | Mod::Alt)) return UnknownKey;
  return Key::charKey(static_cast<std::uint8_t>(character));
}

InputEvents functionalKey(const FunctionalKey& k, std::uint8_t mods) {
  switch (k.role) {
    case Role::C0Key:
      return one(keyForC0Key(k.code, mods));
    case Role::Named:
      return one(Key::namedKey(k.code, mods));
    case Role::Keypad:
      return one(keypadKey(k.character, mods));
  }
  return one(UnknownKey);
}

// Key numbers are unshifted, so they are small letters; the Latin-1 ones
// differ from their capitals by 0x20 as ASCII's do.
bool isSmallLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
}

char32_t capital(char32_t c) {
  return c - 0x20;
}

char32_t shiftedSign(char32_t key) {
  const std::size_t at =
      key < 0x80 ? UnshiftedSigns.find(static_cast<char>(key)) : std::string_view::npos;
  return at == std::string_view::npos ? key : static_cast<char32_t>(ShiftedSigns[at]);
}

// The character a text key types, given the shifted key that the terminal
// reported (NoValue when it did not).
char32_t typedCharacter(char32_t key, int shifted, const KeyModifiers& m) {
  const bool shift = (m.mods & Mod::Shift) != 0;
  if (shift && shifted > 0) return static_cast<char32_t>(shifted);
  if (isSmallLetter(key)) return shift != m.capsLock ? capital(key) : key;
  return shift ? shiftedSign(key) : key;
}

// The text field, when the terminal sends one.
InputEvents associatedText(const ControlSequence& seq) {
  InputEvents out;
  if (seq.fields.size() < 3) return out;
  for (int cp : seq.fields[2]) {
    if (cp >= ' ' && cp != 127 && cp <= LastCodePoint) {
      out.push_back(keyForCharacter(static_cast<char32_t>(cp), Mod::None));
    }
  }
  return out;
}

InputEvents textKey(const ControlSequence& seq, char32_t key, const KeyModifiers& m) {
  const bool ctrlOrAlt = (m.mods & (Mod::Ctrl | Mod::Alt)) != 0;
  if (!ctrlOrAlt) {
    InputEvents text = associatedText(seq);
    if (!text.empty()) return text;
  }
  // With Ctrl or Alt a key counts by its place on a PC keyboard, so that
  // Ctrl-C stays Ctrl-C under any layout.
  const int baseLayoutKey = seq.value(0, 2);
  const bool byPlace = ctrlOrAlt && baseLayoutKey > 0;
  if (byPlace) key = static_cast<char32_t>(baseLayoutKey);
  if (m.mods & Mod::Ctrl) {
    if (const auto control = controlCharacterFor(key)) {
      return one(Key::charKey(*control, m.mods & Mod::Alt));
    }
  }
  const char32_t c = typedCharacter(key, byPlace ? ControlSequence::NoValue : seq.value(0, 1), m);
  if (c < ' ' || c == 127 || c > LastCodePoint) return one(UnknownKey);
  return one(keyForCharacter(c, m.mods & (Mod::Ctrl | Mod::Alt)));
}

bool hasProgressiveShape(const ControlSequence& seq) {
  if (seq.fields.size() > 3) return false;
  if (!seq.fields.empty() && seq.fields[0].size() > 3) return false;
  return seq.fields.size() < 2 || seq.fields[1].size() <= 2;
}

}  // namespace

InputEvents progressiveKeys(const ControlSequence& seq) {
  if (!hasProgressiveShape(seq)) return one(UnknownKey);
  const KeyModifiers m = modifiersOf(seq, 1);
  if (m.event == KeyEventType::Release) return {};
  if (!m.known) return one(UnknownKey);
  const int number = seq.valueOr(0, 0);
  if (const FunctionalKey* k = findFunctional(number)) return functionalKey(*k, m.mods);
  if (number >= FirstFunctionalNumber && number <= LastFunctionalNumber) return one(UnknownKey);
  return textKey(seq, static_cast<char32_t>(number), m);
}

// The encodings from before the progressive protocol.

namespace {

struct NumberedKey {
  int number;
  Key key;
};

struct LetterKey {
  char final;
  Key key;
};

constexpr Key named(KeyCode code, std::uint8_t mods = Mod::None) {
  return Key::namedKey(code, mods);
}

// CSI number ~. Home and End are 1 and 4 on VT220-style terminals (the Linux
// console, screen, tmux) and 7 and 8 on rxvt. 25 to 34 are F13 to F20, which
// the Linux console and rxvt send for Shift-F3 to Shift-F10 (Shift-F1 and
// Shift-F2 come as F11 and F12 there, and cannot be told from them).
constexpr std::array<NumberedKey, 28> TildeKeys = {{
    {1, named(KeyCode::Home)},
    {2, named(KeyCode::Ins)},
    {3, named(KeyCode::Del)},
    {4, named(KeyCode::End)},
    {5, named(KeyCode::PgUp)},
    {6, named(KeyCode::PgDn)},
    {7, named(KeyCode::Home)},
    {8, named(KeyCode::End)},
    {11, named(KeyCode::F1)},
    {12, named(KeyCode::F2)},
    {13, named(KeyCode::F3)},
    {14, named(KeyCode::F4)},
    {15, named(KeyCode::F5)},
    {17, named(KeyCode::F6)},
    {18, named(KeyCode::F7)},
    {19, named(KeyCode::F8)},
    {20, named(KeyCode::F9)},
    {21, named(KeyCode::F10)},
    {23, named(KeyCode::F11)},
    {24, named(KeyCode::F12)},
    {25, named(KeyCode::F3, Mod::Shift)},
    {26, named(KeyCode::F4, Mod::Shift)},
    {28, named(KeyCode::F5, Mod::Shift)},
    {29, named(KeyCode::F6, Mod::Shift)},
    {31, named(KeyCode::F7, Mod::Shift)},
    {32, named(KeyCode::F8, Mod::Shift)},
    {33, named(KeyCode::F9, Mod::Shift)},
    {34, named(KeyCode::F10, Mod::Shift)},
}};

// The cursor keys, Home, End and F1 to F4, which end in the same letter
// after CSI and after SS3.
constexpr std::array<LetterKey, 10> CursorAndFunctionLetters = {{
    {'A', named(KeyCode::Up)},
    {'B', named(KeyCode::Down)},
    {'C', named(KeyCode::Right)},
    {'D', named(KeyCode::Left)},
    {'H', named(KeyCode::Home)},
    {'F', named(KeyCode::End)},
    {'P', named(KeyCode::F1)},
    {'Q', named(KeyCode::F2)},
    {'R', named(KeyCode::F3)},
    {'S', named(KeyCode::F4)},
}};

// CSI letter, and CSI 1 ; modifier letter, beyond the letters above.
// Lower-case a to d are rxvt's Shift with the arrows.
constexpr std::array<LetterKey, 5> CsiLetterKeys = {{
    {'Z', named(KeyCode::Tab, Mod::Shift)},
    {'a', named(KeyCode::Up, Mod::Shift)},
    {'b', named(KeyCode::Down, Mod::Shift)},
    {'c', named(KeyCode::Right, Mod::Shift)},
    {'d', named(KeyCode::Left, Mod::Shift)},
}};

// ESC O letter, beyond the letters above (which are the cursor keys in
// application mode): rxvt's Ctrl with the arrows (a to d), and the keypad
// in application mode, whose keys type what they are labelled with.
constexpr std::array<LetterKey, 22> Ss3Keys = {{
    {'a', named(KeyCode::Up, Mod::Ctrl)},
    {'b', named(KeyCode::Down, Mod::Ctrl)},
    {'c', named(KeyCode::Right, Mod::Ctrl)},
    {'d', named(KeyCode::Left, Mod::Ctrl)},
    {'M', Key::charKey(13)},
    {'X', Key::charKey('=')},
    {'j', Key::charKey('*')},
    {'k', Key::charKey('+')},
    {'l', Key::charKey(',')},
    {'m', Key::charKey('-')},
    {'n', Key::charKey('.')},
    {'o', Key::charKey('/')},
    {'p', Key::charKey('0')},
    {'q', Key::charKey('1')},
    {'r', Key::charKey('2')},
    {'s', Key::charKey('3')},
    {'t', Key::charKey('4')},
    {'u', Key::charKey('5')},
    {'v', Key::charKey('6')},
    {'w', Key::charKey('7')},
    {'x', Key::charKey('8')},
    {'y', Key::charKey('9')},
}};

// The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
constexpr std::array<LetterKey, 5> LinuxConsoleKeys = {{
    {'A', named(KeyCode::F1)},
    {'B', named(KeyCode::F2)},
    {'C', named(KeyCode::F3)},
    {'D', named(KeyCode::F4)},
    {'E', named(KeyCode::F5)},
}};

// rxvt marks modifiers with the final byte of CSI number ~ instead of a
// parameter.
constexpr std::array<LetterKey, 3> RxvtSuffixes = {{
    {'$', named(KeyCode::Unknown, Mod::Shift)},
    {'^', named(KeyCode::Unknown, Mod::Ctrl)},
    {'@', named(KeyCode::Unknown, Mod::Ctrl | Mod::Shift)},
}};

constexpr int PasteStart = 200;
constexpr int PasteEnd = 201;
constexpr int ModifyOtherKeys = 27;  // xterm's CSI 27 ; modifier ; character ~

const LetterKey* findLetter(std::span<const LetterKey> table, char final) {
  for (const LetterKey& k : table) {
    if (k.final == final) return &k;
  }
  return nullptr;
}

const LetterKey* findLetter(std::span<const LetterKey> shared, std::span<const LetterKey> own,
                            char final) {
  const LetterKey* k = findLetter(shared, final);
  return k != nullptr ? k : findLetter(own, final);
}

const NumberedKey* findNumber(int number) {
  for (const NumberedKey& k : TildeKeys) {
    if (k.number == number) return &k;
  }
  return nullptr;
}

// A table's key with the modifiers of the sequence's field `field`.
InputEvents modifiedKey(Key key, const ControlSequence& seq, std::size_t field) {
  const KeyModifiers m = modifiersOf(seq, field);
  if (m.event == KeyEventType::Release) return {};
  if (!m.known) return one(Key::namedKey(KeyCode::Unknown));
  return one(withModifiers(key, m.mods));
}

// "number ; modifier:event", the number a single value.
bool hasKeyShape(const ControlSequence& seq) {
  if (seq.fields.size() > 2) return false;
  if (!seq.fields.empty() && seq.fields[0].size() != 1) return false;
  return seq.fields.size() < 2 || seq.fields[1].size() <= 2;
}

// xterm's modifyOtherKeys form says what the progressive protocol's CSI u
// says, with the fields the other way round.
InputEvents modifyOtherKeys(const ControlSequence& seq) {
  ControlSequence asProgressive;
  asProgressive.final = 'u';
  asProgressive.fields = {{seq.value(2)}, {seq.value(1)}};
  return progressiveKeys(asProgressive);
}

std::optional<InputEvents> tildeKeys(const ControlSequence& seq) {
  const int number = seq.valueOr(0, ControlSequence::NoValue);
  if (number == ModifyOtherKeys && seq.fields.size() == 3) return modifyOtherKeys(seq);
  if (!hasKeyShape(seq)) return std::nullopt;
  if (number == PasteStart || number == PasteEnd) return InputEvents{};
  const NumberedKey* k = findNumber(number);
  if (k == nullptr) return std::nullopt;
  return modifiedKey(k->key, seq, 1);
}

std::optional<InputEvents> rxvtKeys(const ControlSequence& seq, const LetterKey& suffix) {
  if (seq.fields.size() != 1 || seq.fields[0].size() != 1) return std::nullopt;
  const NumberedKey* k = findNumber(seq.value(0));
  if (k == nullptr) return std::nullopt;
  return one(withModifiers(k->key, suffix.key.modifiers));
}

// CSI letter takes no number but the 1 that carries a modifier after it.
std::optional<InputEvents> csiLetterKeys(const ControlSequence& seq) {
  const LetterKey* k = findLetter(CursorAndFunctionLetters, CsiLetterKeys, seq.final);
  if (k == nullptr || !hasKeyShape(seq)) return std::nullopt;
  const int first = seq.value(0);
  if (first != ControlSequence::NoValue && first != 1) return std::nullopt;
  return modifiedKey(k->key, seq, 1);
}

// Older terminals put the modifier into SS3 keys, as ESC O 5 D or
// ESC O 1 ; 5 D: it is the last number.
std::optional<InputEvents> ss3Keys(const ControlSequence& seq) {
  const LetterKey* k = findLetter(CursorAndFunctionLetters, Ss3Keys, seq.final);
  if (k == nullptr || seq.fields.size() > 2) return std::nullopt;
  if (seq.fields.empty()) return one(k->key);
  return modifiedKey(k->key, seq, seq.fields.size() - 1);
}

std::optional<InputEvents> linuxConsoleKeys(const ControlSequence& seq) {
  const LetterKey* k = findLetter(LinuxConsoleKeys, seq.final);
  if (k == nullptr) return std::nullopt;
  return one(k->key);
}

}  // namespace

std::optional<InputEvents> legacyKeys(const ControlSequence& seq) {
  if (seq.introducer == 'O') return ss3Keys(seq);
  if (seq.prefix == '[') return linuxConsoleKeys(seq);
  if (seq.prefix != 0 || seq.intermediate != 0) return std::nullopt;
  if (seq.final == '~') return tildeKeys(seq);
  if (const LetterKey* suffix = findLetter(RxvtSuffixes, seq.final)) return rxvtKeys(seq, *suffix);
  return csiLetterKeys(seq);
}

}  // namespace pelmora
