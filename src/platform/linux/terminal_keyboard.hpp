#pragma once

#include <optional>

#include "platform/key_queue.hpp"
#include "platform/keyboard.hpp"
#include "platform/linux/key_decoder.hpp"
#include "platform/linux/terminal_session.hpp"

namespace pelmora {

// The keyboard of the terminal session: bytes are decoded into keys as they
// arrive and kept in the program's own queue, so that a key can end a pause
// and still be typed into the next reply. It asks the terminal what it
// speaks, and turns on the keyboard modes that the answers allow, each for
// as short a time as it is needed.
class TerminalKeyboard : public Keyboard {
 public:
  TerminalKeyboard(TerminalSession& session, Clock& clock);

  // Asks the terminal what it speaks, once the answers have somewhere to go.
  void startUp();

  Key readKey() override;
  bool keyWaiting() override;
  void flush() override;
  bool waitForPress(std::optional<Nanos> deadline) override;
  void beginReply() override;
  void endReply() override;
  // The keyboard's modes are given back last, and the terminal's settings
  // with them.
  void restore() override;

 private:
  // Takes in what the terminal has sent, waiting for it until `deadline`
  // (nothing: as long as it takes), or `untilReply` the terminal answers.
  // Returns whether a key went down.
  bool pump(std::optional<Nanos> deadline, bool untilReply = false);
  bool queueBreaks();
  void takeReply(const TerminalReply& reply);
  bool drainDecoder(Nanos now);
  bool isSuspendKey(const Key& key) const;
  void suspend();
  void readTerminal(Nanos now);
  void askTerminal();
  void awaitAnswers(Nanos timeout);
  void awaitLateAnswers();
  void turnOnXtermKeys();
  void turnOffXtermKeys();
  void pushProtocol(int flags);
  void popProtocol();
  bool shiftStateChanged();

  TerminalSession& session_;
  Clock& clock_;
  KeyDecoder decoder_;
  KeyQueue queue_;
  std::optional<EndRequest> deferredEnd_;  // came while starting up
  bool asked_ = false;                     // the terminal has been asked, or never will be
  bool questionsOut_ = false;              // the questions were sent
  bool xtermKeys_ = false;                 // xterm's key reports are asked for
  bool stalled_ = false;                   // the last wait could not wait at all
  bool replied_ = false;                   // the terminal answered during this pump
  bool readFilled_ = false;                // the last read filled its buffer: more may wait
  int pushed_ = 0;                         // protocol flags pushed, 0 when none
  std::optional<int> shiftState_;          // Linux console only
};

}  // namespace pelmora
