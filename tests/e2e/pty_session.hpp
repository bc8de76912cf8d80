#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "e2e/exit_status.hpp"
#include "e2e/pty_child.hpp"
#include "e2e/pty_options.hpp"
#include "e2e/vterm_screen.hpp"

namespace pelmora::e2e {

using Duration = std::chrono::milliseconds;

// Long enough for a slow sanitised build; a passing wait returns as soon as
// its condition holds, so only failing tests pay for it.
inline constexpr Duration DefaultTimeout{5000};

// A program running on a pseudo-terminal whose screen is a libvterm model.
// Nothing runs in the background: output is read, shown on the screen and
// answered only while the session is pumped, which every wait and send does.
// No call blocks longer than its timeout; the destructor kills and reaps a
// child that is still running.
class PtySession {
 public:
  explicit PtySession(const PtyOptions& options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Types bytes at the terminal (throws when they cannot be written in time).
  void send(std::string_view bytes, Duration timeout = DefaultTimeout);
  // For StdinSource::Pipe: feeds the child's standard input / ends it.
  void writeStdin(std::string_view bytes, Duration timeout = DefaultTimeout);
  void closeStdin();

  // Pumps until the condition holds. On failure the result names what was
  // awaited and shows the whole screen. Gives up early once the child has
  // exited and closed the terminal, as nothing can change then.
  ::testing::AssertionResult waitFor(const std::function<bool()>& condition, std::string_view what,
                                     Duration timeout = DefaultTimeout);
  ::testing::AssertionResult waitForText(std::string_view text, Duration timeout = DefaultTimeout);
  // Pumps for the whole duration: lets the program run while a test watches
  // that something does not happen.
  void pumpFor(Duration duration);

  // The exit status once the child has ended and its output has been read;
  // none when it is still running at the timeout.
  std::optional<ExitStatus> waitExit(Duration timeout = DefaultTimeout);
  void kill(int signal);
  // Flow control, as XOFF and XON: while held, the terminal takes none of
  // the program's output, and its writes there wait.
  void holdOutput(bool held);
  // The window changes size: the screen model, then the terminal, which
  // tells the program.
  void resize(int rows, int columns);
  bool exited() const { return status_.has_value(); }
  pid_t pid() const { return child_.pid; }

  const VtermScreen& screen() const { return screen_; }
  // Every byte the program wrote to the terminal, in order.
  const std::string& output() const { return output_; }
  // Every byte that went to the terminal's input: typed bytes and replies.
  const std::string& input() const { return input_; }

  const termios& initialTermios() const { return child_.initialTermios; }
  // The terminal's settings as the child left them; only after waitExit.
  termios termiosAfterExit() const;
  // The terminal's settings now, while the child runs or is stopped.
  termios currentTermios() const;

 private:
  using Clock = std::chrono::steady_clock;

  static Duration sliceUntil(Clock::time_point deadline);
  // Waits up to `wait` for the terminal or the stdin pipe; true when it read
  // or wrote anything.
  bool pumpOnce(Duration wait);
  void readMaster();
  void takeOutput(std::string_view chunk);
  void feedScreen(std::size_t end);
  void answerKeyboardQueries(std::size_t chunkStart);
  void flushMaster();
  void flushStdin();
  bool reap();
  void drain();
  bool finished();
  ::testing::AssertionResult failure(std::string_view reason, std::string_view what) const;

  bool answerKeyboardQuery_;
  VtermScreen screen_;
  PtyChild child_;
  std::string output_;
  std::size_t fedToScreen_ = 0;
  std::string input_;
  std::string toMaster_;
  std::string toStdin_;
  bool hungUp_ = false;
  std::optional<ExitStatus> status_;
};

}  // namespace pelmora::e2e
