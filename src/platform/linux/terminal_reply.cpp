/*
 * Sorts parsed control sequences and the bodies of device control strings into replies, keeping no
 * state between calls. A result of nullopt leaves the sequence to the caller as no reply, while
 * Other marks a reply that carries nothing further.
 */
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

// A valid request is answered "1 $ r" and the setting as it would be sent,
// here the digits of DECSCUSR followed by " q".
TerminalReply deviceStringReply(std::string_view body) {
  constexpr std::string_view Valid = "1$r";
  constexpr std::string_view CursorStyleEnd = " q";
  if (body.substr(0, Valid.size()) != Valid) return TerminalReply{Kind::Other};
  body.remove_prefix(Valid.size());
  // The <= also turns away a body without digits: "1$r q" leaves just " q", which is Other, not
  // style 0.
  if (body.size() <= CursorStyleEnd.size() ||
      body.substr(body.size() - CursorStyleEnd.size()) != CursorStyleEnd) {
    return TerminalReply{Kind::Other};
  }
  body.remove_suffix(CursorStyleEnd.size());
  // Two digits at most keep the sum below 100: "1$r12 q" gives 1, then 12.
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

std::optional<TerminalReply> terminalReply(const ControlSequence& seq, bool cursorReportExpected) {
  if (seq.introducer != '[') return std::nullopt;
  // Comes before the prefix check below, which would turn every marked sequence away as no reply.
  if (isPrivateMarker(seq.prefix)) return privateReply(seq);
  if (seq.prefix != 0 || seq.intermediate != 0) return std::nullopt;
  // Both fields must be there: while a report is awaited, CSI 12 ; 40 R gives row 12, column 40.
  if (seq.final == 'R' && cursorReportExpected && seq.fields.size() == 2) {
    return cursorPosition(seq);
  }
  if (seq.final == 'n') return TerminalReply{Kind::Other};  // a device status report
  return std::nullopt;
}

}  // namespace pelmora
