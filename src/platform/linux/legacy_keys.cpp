#include "platform/linux/legacy_keys.hpp"

#include <array>
#include <span>

#include "platform/linux/character_keys.hpp"
#include "platform/linux/key_modifiers.hpp"
#include "platform/linux/progressive_keys.hpp"

namespace pelmora {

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
  return Key::Named(code, mods);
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
    {'M', Key::Char(13)},
    {'X', Key::Char('=')},
    {'j', Key::Char('*')},
    {'k', Key::Char('+')},
    {'l', Key::Char(',')},
    {'m', Key::Char('-')},
    {'n', Key::Char('.')},
    {'o', Key::Char('/')},
    {'p', Key::Char('0')},
    {'q', Key::Char('1')},
    {'r', Key::Char('2')},
    {'s', Key::Char('3')},
    {'t', Key::Char('4')},
    {'u', Key::Char('5')},
    {'v', Key::Char('6')},
    {'w', Key::Char('7')},
    {'x', Key::Char('8')},
    {'y', Key::Char('9')},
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

InputEvents one(Key key) {
  return InputEvents{key};
}

// A table's key with the modifiers of the sequence's field `field`.
InputEvents modifiedKey(Key key, const ControlSequence& seq, std::size_t field) {
  const KeyModifiers m = modifiersOf(seq, field);
  if (m.event == KeyEventType::Release) return {};
  if (!m.known) return one(Key::Named(KeyCode::Unknown));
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
