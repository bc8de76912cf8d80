#include "console/key_actions.hpp"

#include <array>

namespace pelmora {

namespace {

constexpr KeyAction act(EditAction a) {
  return KeyAction{a, 0};
}

// The control characters, each with the editing action it stands for; the
// ones that no action claims are characters of the reply.
constexpr std::array<EditAction, 32> ControlActions = [] {
  std::array<EditAction, 32> t{};
  t.fill(EditAction::Type);
  t[0] = EditAction::Refuse;  // Ctrl-2
  t[2] = EditAction::WordLeft;
  t[3] = EditAction::Break;
  t[5] = EditAction::EraseToEnd;
  t[6] = EditAction::WordRight;
  t[7] = EditAction::Refuse;
  t[8] = EditAction::Backspace;
  t[9] = EditAction::Tab;
  t[10] = EditAction::Overwrite;
  t[11] = EditAction::Home;
  t[12] = EditAction::Refuse;
  t[13] = EditAction::Enter;
  t[14] = EditAction::End;
  t[18] = EditAction::ToggleInsert;
  t[20] = EditAction::ToggleLabels;
  t[21] = EditAction::EraseLine;
  t[27] = EditAction::EraseLine;
  t[28] = EditAction::Right;
  t[29] = EditAction::Left;
  t[30] = EditAction::Refuse;
  t[31] = EditAction::Refuse;
  return t;
}();

bool isAsciiAlnum(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

KeyAction characterAction(Key key) {
  const std::uint8_t c = key.character;
  if (key.modifiers & Mod::Alt) {
    // Alt with a letter, a top-row digit, minus or equals is a refused key
    // combination; Alt with anything else is no key the editor knows.
    const bool refused = isAsciiAlnum(c) || c == '-' || c == '=';
    return act(refused ? EditAction::Refuse : EditAction::Ignore);
  }
  if (key.modifiers & Mod::Ctrl) return act(EditAction::Ignore);
  if (c < ControlActions.size()) {
    const EditAction a = ControlActions[c];
    return a == EditAction::Type ? KeyAction{a, c} : act(a);
  }
  return KeyAction{EditAction::Type, c};
}

bool isFunctionKey(KeyCode code) {
  return code >= KeyCode::F1 && code <= KeyCode::F12;
}

KeyAction plainNamedAction(KeyCode code) {
  switch (code) {
    case KeyCode::Backspace:
      return act(EditAction::Backspace);
    case KeyCode::Del:
      return act(EditAction::Delete);
    case KeyCode::Ins:
      return act(EditAction::ToggleInsert);
    case KeyCode::Left:
      return act(EditAction::Left);
    case KeyCode::Right:
      return act(EditAction::Right);
    case KeyCode::Home:
      return act(EditAction::Home);
    case KeyCode::End:
      return act(EditAction::End);
    case KeyCode::Up:
    case KeyCode::Down:
    case KeyCode::PgUp:
    case KeyCode::PgDn:
    case KeyCode::Unrepresentable:
      return act(EditAction::Refuse);
    default:
      return act(isFunctionKey(code) ? EditAction::Silent : EditAction::Ignore);
  }
}

KeyAction ctrlNamedAction(KeyCode code) {
  switch (code) {
    case KeyCode::Left:
      return act(EditAction::WordLeft);
    case KeyCode::Right:
      return act(EditAction::WordRight);
    case KeyCode::End:
      return act(EditAction::EraseToEnd);
    case KeyCode::Enter:
      return act(EditAction::Overwrite);
    case KeyCode::Break:
      return act(EditAction::Break);
    case KeyCode::Backspace:
      return KeyAction{EditAction::Type, 127};
    case KeyCode::Home:
    case KeyCode::PgUp:
    case KeyCode::PgDn:
      return act(EditAction::Refuse);
    default:
      return act(isFunctionKey(code) ? EditAction::Refuse : EditAction::Ignore);
  }
}

KeyAction namedAction(Key key) {
  if (key.modifiers == Mod::None) return plainNamedAction(key.code);
  if (key.modifiers == Mod::Ctrl) return ctrlNamedAction(key.code);
  if (key.modifiers == Mod::Shift && key.code == KeyCode::Tab) return act(EditAction::Refuse);
  const bool oneModifier =
      key.modifiers == Mod::Shift || key.modifiers == Mod::Alt || key.modifiers == Mod::Ctrl;
  if (oneModifier && isFunctionKey(key.code)) return act(EditAction::Refuse);
  return act(EditAction::Ignore);
}

// A glyph is typed as its code, the way a character above the control
// codes is; with Ctrl or Alt it is no key the editor knows. No glyph stands
// for code 0, which a reply never holds.
KeyAction glyphAction(Key key) {
  if (key.character == 0 || (key.modifiers & (Mod::Ctrl | Mod::Alt))) {
    return act(EditAction::Ignore);
  }
  return KeyAction{EditAction::Type, key.character};
}

}  // namespace

KeyAction classifyKey(Key key) {
  if (key.code == KeyCode::Character) return characterAction(key);
  if (key.code == KeyCode::Glyph) return glyphAction(key);
  return namedAction(key);
}

}  // namespace pelmora
