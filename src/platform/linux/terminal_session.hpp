#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/end_request.hpp"
#include "platform/keyboard.hpp"
#include "platform/linux/key_decoder.hpp"
#include "platform/linux/signal_events.hpp"
#include "platform/linux/terminal_device.hpp"

namespace pelmora {

class TerminalDisplay;

// The program's hold on its terminal, one per process: the device in raw
// mode, what the terminal said of itself, the signals that the program
// answers in its own time, and the program's one wait. Every wait of the
// program (for a key, for the pause, for redirected input, and after a
// system call that a signal cut short) is a wait here, so that a signal is
// taken in wherever the program waits, and always in the same place.
class TerminalSession {
 public:
  // What the terminal said of itself when it was asked.
  struct Answers {
    bool keyboardProtocol = false;   // it speaks the progressive keyboard protocol
    std::optional<int> cursorStyle;  // its cursor style, as DECSCUSR numbers it
    bool attributes = false;         // it answered the device attributes: all answers are in
  };

  // What a wait watches besides the signals.
  struct Watch {
    bool terminal = false;  // the keyboard's terminal, while it is there
    int input = -1;         // one more descriptor: standard input when it is not the terminal
  };
  // What ended a wait; nothing of it when the deadline passed or a signal came.
  struct Woken {
    bool terminal = false;  // the terminal has something to read, or has ended
    bool input = false;     // the other descriptor can be read, or will tell why not
    bool stalled = false;   // nothing could be waited on at all
  };

  // A deadline that has always passed: the wait takes in what has come.
  static constexpr Nanos Now = std::numeric_limits<Nanos>::min();

  // The signal handlers come first, so that raw mode, which comes next,
  // can never outlive a crash or a signal. Throws StartFailure, having
  // changed nothing of the terminal, where it cannot be drawn on.
  explicit TerminalSession(Clock& clock);
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // The display that a continue or a resize draws again, and that is told
  // the cursor style the terminal answered.
  void serve(TerminalDisplay& display) { display_ = &display; }

  // The keyboard's terminal; -1 when there is none, or once it has ended.
  int keyboardFd() const { return ended_ ? -1 : device_.keyboardFd(); }
  int displayFd() const { return device_.displayFd(); }
  int sizeFd() const { return device_.sizeFd(); }
  bool inputIsTerminal() const { return device_.inputIsTerminal(); }
  unsigned char eraseCharacter() const { return device_.eraseCharacter(); }
  unsigned char suspendCharacter() const { return device_.suspendCharacter(); }
  // Gives the terminal its own settings back, for good: the last step of
  // the end.
  void leaveRawMode() { device_.leaveRawMode(); }

  // Reads what the terminal has sent into `into`; 0 when nothing was there.
  // A terminal that reads as ended has hung up, whether or not the hang-up
  // signal reaches us: that throws EndRequest (once).
  std::size_t readTerminal(char* into, std::size_t size);
  // Output to the terminal, written whole while it takes it.
  void send(std::string_view bytes) const;

  const Answers& answers() const { return answers_; }
  // Keeps what an answer says. Returns whether it was the first answer to
  // the device attributes, after which no other answer comes.
  bool noteAnswer(const TerminalReply& reply);

  // Waits until `deadline` (nothing: as long as it takes) for what `watch`
  // names or a signal, once; the signals that came are taken in before it
  // returns.
  Woken wait(std::optional<Nanos> deadline, Watch watch);
  Woken wait(std::optional<Nanos> deadline) { return wait(deadline, Watch{}); }
  // Whether a signal may be waiting to be taken in, or a break key taken in
  // is still to be queued; no system call.
  bool signalsWaiting() const { return breaks_ > 0 || signals_.posted(); }
  // The break keys that SIGINT brought since the last call.
  int takeBreaks();
  // Whether a signal that asks the program to end has come, not yet taken in.
  bool endAsked() const { return SignalEvents::endAsked(); }

 private:
  // Started in the background, waits until the program is in the
  // terminal's foreground, before anything is set or asked there.
  void awaitForeground();
  // The one place where signals come in: a SIGINT counts a break key; a
  // continue or a resize draws the screen again; a terminate or a hang-up
  // throws EndRequest (once).
  void takeSignals();
  void requestEnd(EndRequest::Cause cause);

  Clock& clock_;
  SignalEvents signals_;
  TerminalDevice device_;
  TerminalDisplay* display_ = nullptr;
  Answers answers_;
  int breaks_ = 0;
  bool ended_ = false;         // the terminal has read as ended
  bool endRequested_ = false;  // EndRequest has been thrown
};

}  // namespace pelmora
