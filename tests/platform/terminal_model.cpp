/*
 * Plays the terminal's side for the handover tests: it reads the bytes a program writes and keeps
 * the modes a real terminal would then have. Bytes enter through feed, which cuts out whole escape
 * sequences and passes each to controlSequence or deviceString; these change the shared modes or
 * queue an answer. Nothing is sent back from here: the caller must collect answers with
 * takeAnswers, or with releaseDeviceAttributes for those held back.
 */
#include "platform/terminal_model.hpp"

#include <sstream>
#include <utility>

namespace pelmora::testing {

namespace {

constexpr char Esc = 0x1b;

int paramOr(const std::vector<int>& params, std::size_t i, int fallback) {
  // A parameter left out is stored as -1, so it gets the fallback just as one past the end does;
  // an explicit 0 is kept.
  return i < params.size() && params[i] >= 0 ? params[i] : fallback;
}

}  // namespace

std::string describe(const TerminalModes& m) {
  std::ostringstream out;
  out << "keyboard stack [";
  for (int f : m.keyboardStack) out << ' ' << f;
  out << " ] flags " << m.keyboardFlags << ", scroll region " << m.scrollTop << '-'
      << m.scrollBottom << ", cursor style " << m.cursorStyle
      << (m.cursorVisible ? " shown" : " hidden") << (m.coloured ? ", coloured" : "")
      << ", metaSendsEscape " << m.metaSendsEscape << ", modifyOtherKeys " << m.modifyOtherKeys;
  return out.str();
}

TerminalModel::TerminalModel(TerminalAnswers answers, TerminalModes modes)
    : answers_(answers), modes_(std::move(modes)) {}

std::string TerminalModel::takeAnswers() {
  return std::exchange(answers_out_, std::string());
}

std::string TerminalModel::releaseDeviceAttributes() {
  // Later questions are answered through takeAnswers again; the held answers go only to this
  // caller, not into that queue.
  holdAttributes_ = false;
  return std::exchange(heldAttributes_, std::string());
}

// xterm and kitty put the scroll region back to the whole screen when the
// window changes size.
void TerminalModel::resize() {
  // 0 and 0 stand for the whole screen, so a test can tell a reset region from one the program set
  // again.
  modes_.scrollTop = 0;
  modes_.scrollBottom = 0;
}

void TerminalModel::feed(std::string_view bytes) {
  // A sequence may be split between two calls: its start stays in pending_ and is read again from
  // its ESC once more bytes have come.
  pending_ += bytes;
  std::size_t i = 0;
  const std::string& s = pending_;
  while (i < s.size()) {
    if (s[i] != Esc) {
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) break;
    if (s[i + 1] == 'P') {  // a device control string, up to ST
      const std::size_t end = s.find("\x1b\\", i + 2);
      if (end == std::string::npos) break;
      deviceString(std::string_view(s).substr(i + 2, end - i - 2));
      i = end + 2;
      continue;
    }
    if (s[i + 1] != '[') {
      i += 2;
      continue;
    }
    std::size_t j = i + 2;
    char prefix = 0;
    if (j < s.size() && s[j] >= '<' && s[j] <= '?') prefix = s[j++];
    std::vector<int> params;
    int value = -1;
    char intermediate = 0;
    bool complete = false;
    for (; j < s.size(); ++j) {
      const char c = s[j];
      if (c >= '0' && c <= '9') {
        value = (value < 0 ? 0 : value * 10) + (c - '0');
      } else if (c == ';' || c == ':') {
        params.push_back(value);
        value = -1;
      } else if (c >= 0x20 && c <= 0x2f) {
        intermediate = c;
      } else if (c >= 0x40 && c <= 0x7e) {
        // A bare "ESC[r" gives no parameters, while "ESC[5;r" gives 5 and -1, the last one left
        // out.
        if (value >= 0 || !params.empty()) params.push_back(value);
        controlSequence(prefix, params, intermediate, c);
        complete = true;
        break;
      } else {
        complete = true;  // broken off: skipped
        break;
      }
    }
    if (!complete) break;
    i = j + 1;
  }
  pending_.erase(0, i);
}

void TerminalModel::controlSequence(char prefix, const std::vector<int>& params, char intermediate,
                                    char final) {
  if (final == 'u') {
    if (prefix == '>') {
      modes_.keyboardStack.push_back(paramOr(params, 0, 0));
      ++pushes_;
    } else if (prefix == '<') {
      // One pop sequence may drop several entries but counts once, and it counts even when the
      // stack is already empty.
      for (int n = paramOr(params, 0, 1); n > 0 && !modes_.keyboardStack.empty(); --n) {
        modes_.keyboardStack.pop_back();
      }
      ++pops_;
    } else if (prefix == '=') {
      // Changes the top entry in place, or the base flags when nothing is pushed, so the push and
      // pop counts stay as they are.
      int& flags =
          modes_.keyboardStack.empty() ? modes_.keyboardFlags : modes_.keyboardStack.back();
      flags = paramOr(params, 0, 0);
    } else if (prefix == '?' && answers_.keyboardProtocol) {
      const int flags =
          modes_.keyboardStack.empty() ? modes_.keyboardFlags : modes_.keyboardStack.back();
      answers_out_ += "\x1b[?" + std::to_string(flags) + "u";
    }
    return;
  }
  if (final == 'c' && prefix == 0 && paramOr(params, 0, 0) == 0) {
    // Counted before the answer is held or refused, so a test can see that the program is waiting.
    ++attributeQuestions_;
    if (!answers_.deviceAttributes) return;
    (holdAttributes_ ? heldAttributes_ : answers_out_) += "\x1b[?62;22c";
    return;
  }
  if (final == 'r' && prefix == 0) {
    modes_.scrollTop = paramOr(params, 0, 0);
    modes_.scrollBottom = paramOr(params, 1, 0);
    // "ESC[1r" and "ESC[r" both end as 0 and 0, the same as after a resize.
    if (modes_.scrollTop <= 1 && modes_.scrollBottom == 0) modes_.scrollTop = 0;
    return;
  }
  if (final == 'q' && intermediate == ' ') {
    modes_.cursorStyle = paramOr(params, 0, 0);
    return;
  }
  if (final == 'm' && prefix == '>') {
    if (paramOr(params, 0, -1) == 4) modes_.modifyOtherKeys = paramOr(params, 1, 0);
    return;
  }
  if (final == 'm' && prefix == 0) {
    bool coloured = false;
    // The last parameter decides: "0;31" leaves it coloured, "31;0" plain.
    for (int p : params) coloured = p > 0;  // only "all off" at the end leaves it plain
    modes_.coloured = params.empty() ? false : coloured;
    return;
  }
  if (prefix == '?' && (final == 'h' || final == 'l')) {
    for (int p : params) privateMode(p, final == 'h');
    return;
  }
  if (prefix == '?' && final == 's' && paramOr(params, 0, 0) == 1036) {
    modes_.savedMetaSendsEscape.push_back(modes_.metaSendsEscape);
    return;
  }
  if (prefix == '?' && final == 'r' && paramOr(params, 0, 0) == 1036) {
    // A restore with nothing saved changes nothing.
    if (!modes_.savedMetaSendsEscape.empty()) {
      modes_.metaSendsEscape = modes_.savedMetaSendsEscape.back();
      modes_.savedMetaSendsEscape.pop_back();
    }
  }
}

void TerminalModel::privateMode(int mode, bool on) {
  if (mode == 25) modes_.cursorVisible = on;
  if (mode == 1036) modes_.metaSendsEscape = on;
}

// DECRQSS: "$q" and the setting asked for; only the cursor style is known.
void TerminalModel::deviceString(std::string_view body) {
  if (body != "$q q") return;
  if (answers_.cursorStyle) {
    answers_out_ += "\x1bP1$r" + std::to_string(modes_.cursorStyle) + " q\x1b\\";
  } else {
    answers_out_ += "\x1bP0$r\x1b\\";
  }
}

}  // namespace pelmora::testing
