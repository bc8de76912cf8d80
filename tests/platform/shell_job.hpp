#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal_model.hpp"

namespace pelmora::testing {

using Millis = std::chrono::milliseconds;

// A job run the way a shell runs one: a forked shell leads a session that
// owns a fresh pseudo-terminal, and starts the job in a process group of its
// own in the foreground. So a stop really stops the job, and the shell takes
// the terminal back with its own settings while the job is stopped, as
// interactive shells do. The test plays the terminal: it reads what the job
// writes into a TerminalModel, which answers the job's questions.
class ShellJob {
 public:
  struct Exit {
    int status = -1;  // the exit status, or -1 when a signal ended the job
    int signal = 0;
  };

  ShellJob(std::function<void()> job, TerminalModel& terminal, int rows = 25, int columns = 80);
  ~ShellJob();
  ShellJob(const ShellJob&) = delete;
  ShellJob& operator=(const ShellJob&) = delete;

  pid_t pid() const { return job_; }
  // Every byte the job wrote to the terminal.
  const std::string& output() const { return output_; }

  void type(std::string_view bytes);
  void signal(int signal);
  // The window changes size: the terminal model takes it as terminals do.
  void resize(int rows, int columns);
  // Flow control, as XOFF and XON: while held, the terminal takes none of
  // the job's output, and its writes there wait.
  void holdOutput(bool held);
  // The terminal goes away altogether.
  void closeTerminal();

  void pumpFor(Millis duration);
  bool waitFor(const std::function<bool()>& condition, Millis timeout = Millis(5000));
  // Waits until the job writes `text`, counting from output position `from`.
  bool waitForOutput(std::string_view text, std::size_t from = 0, Millis timeout = Millis(5000));

  // Waits for the shell to see the job stopped; the terminal's settings at
  // that moment are kept.
  bool waitStopped(Millis timeout = Millis(5000));
  // The shell puts the job back in the foreground and continues it.
  void continueJob();
  // The shell keeps the terminal and lets the job go on without it.
  void continueInBackground();
  std::optional<Exit> waitExit(Millis timeout = Millis(5000));

  const termios& found() const { return found_; }
  const termios& atStop() const { return atStop_; }
  const termios& atExit() const { return atExit_; }
  // What the next program on the terminal would read first.
  const std::string& leftOver() const { return leftOver_; }

 private:
  bool pumpOnce(Millis wait);
  void readTerminal();
  void readReport();

  TerminalModel& terminal_;
  int master_ = -1;
  int reports_ = -1;   // from the shell
  int commands_ = -1;  // to the shell
  pid_t shell_ = -1;
  pid_t job_ = -1;
  std::string output_;
  std::string reportBytes_;
  termios found_{};
  termios atStop_{};
  termios atExit_{};
  std::string leftOver_;
  int stops_ = 0;
  int stopsSeen_ = 0;
  std::optional<Exit> exit_;
};

bool sameSettings(const termios& a, const termios& b);

}  // namespace pelmora::testing
