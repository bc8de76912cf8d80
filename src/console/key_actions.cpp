#include "console/key_actions.hpp"

#include <array>

#include "platform/ascii.hpp"

namespace pelmora {

namespace {

constexpr KeyAction act(EditAction a) {
  return KeyAction{a, 0};
}

KeyAction characterAction(Key key) {
  const std::uint8_t c = key.character;
  if (key.modifiers & Mod::Alt) {
    // Alt with a letter, a top-row digit, minus or equals is a refused key
    // combination; Alt with anything else is no key the editor knows.
    const bool refused = isAsciiLetterOrDigit(c) || c == '-' || c == '=';
    return act(refused ? EditAction::Refuse : EditAction::Ignore);
  }
  if (key.modifiers & Mod::Ctrl) return act(EditAction::Ignore);
  return classifyByte(c);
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

KeyAction classifyOtherKey(const Key& key) {
  if (key.code == KeyCode::Character) return characterAction(key);
  if (key.code == KeyCode::Glyph) return glyphAction(key);
  return namedAction(key);
}

}  // namespace pelmora
