#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/key_queue.hpp"
#include "platform/keyboard.hpp"
#include "platform/linux/key_decoder.hpp"
#include "platform/linux/signal_events.hpp"
#include "platform/linux/terminal_device.hpp"

namespace pelmora {

// The keyboard of a terminal in raw mode: bytes are decoded into keys as
// they arrive and kept in the program's own queue, so that a key can end a
// pause and still be typed into the next reply. Signals that the program
// answers in its own time are taken in here too, since every wait of the
// program is a wait on the keyboard.
class TerminalKeyboard : public Keyboard {
 public:
  TerminalKeyboard(TerminalDevice& device, Clock& clock, SignalEvents& signals);

  // Asks the terminal what it speaks, once the answers have somewhere to go.
  void startUp();

  Key readKey() override;
  bool keyWaiting() override;
  void flush() override;
  bool waitForPress(std::optional<Nanos> deadline) override;
  void beginReply() override;
  void endReply() override;
  void restore() override;

  // Takes in the signals that have arrived: a SIGINT queues the break
  // keystroke; a terminate or hang-up throws EndRequest (once). Returns
  // whether a keystroke was queued.
  bool takeSignals();
  // Called after the program was stopped and continued.
  void onContinue(std::function<void()> redraw) { redraw_ = std::move(redraw); }
  // Told the terminal's cursor style, when it says what it is.
  void onCursorStyle(std::function<void(int)> found) { cursorStyle_ = std::move(found); }
  // Called after the terminal's window changed size.
  void onResize(std::function<void()> resized) { resized_ = std::move(resized); }

 private:
  // Takes in what the terminal has sent, waiting for it until `deadline`
  // (nothing: as long as it takes), or `untilReply` the terminal answers.
  // Returns whether a key went down.
  bool pump(std::optional<Nanos> deadline, bool untilReply = false);
  void takeReply(const TerminalReply& reply);
  bool drainDecoder(Nanos now);
  bool isSuspendKey(const Key& key) const;
  void suspend();
  void readTerminal(Nanos now);
  void askTerminal();
  void askForXtermKeys();
  void awaitLateAnswers();
  void pushProtocol(int flags);
  void popProtocol();
  void send(std::string_view bytes);
  bool shiftStateChanged();

  TerminalDevice& device_;
  Clock& clock_;
  SignalEvents& signals_;
  int fd_;
  KeyDecoder decoder_;
  KeyQueue queue_;
  std::function<void()> redraw_;
  std::function<void()> resized_;
  std::function<void(int)> cursorStyle_;
  bool endRequested_ = false;
  std::optional<EndRequest> deferredEnd_;  // came while starting up
  bool asked_ = false;                     // the terminal has been asked, or never will be
  bool questionsOut_ = false;              // the questions were sent
  bool protocol_ = false;                  // the terminal answered the protocol query
  bool attributesSeen_ = false;
  bool xtermKeys_ = false;         // xterm's key reports are asked for
  bool stalled_ = false;           // the last wait could not wait at all
  bool replied_ = false;           // the terminal answered during this pump
  int pushed_ = 0;                 // protocol flags pushed, 0 when none
  std::optional<int> shiftState_;  // Linux console only
};

}  // namespace pelmora
