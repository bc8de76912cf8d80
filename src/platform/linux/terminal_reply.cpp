#include "platform/linux/terminal_reply.hpp"

namespace pelmora {

namespace {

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

}  // namespace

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

}  // namespace pelmora
