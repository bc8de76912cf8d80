#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/line_editor.hpp"
#include "console/screen.hpp"
#include "console/stream_output.hpp"
#include "platform/platform.hpp"

namespace pelmora {

enum class PromptForm { Question, Plain };
enum class EndReason { Normal, Break, Failure };

// The text console the dialogue runs on, and the owner of the program's end.
class Console {
 public:
  // Takes the display as it is found: nothing is cleared or written.
  explicit Console(const Platform& platform);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void clearScreen();
  void printLine(std::string_view text);
  void pause(std::int32_t seconds);
  // Blocks until a reply is accepted; a refused one is asked for again.
  std::string readReply(std::string_view prompt, PromptForm form);
  // Runs the end steps, restores the console and ends the process with the
  // status of `reason` (exit_status.hpp). `failure` describes the failure of
  // EndReason::Failure.
  [[noreturn]] void endProgram(EndReason reason, std::string_view failure = {});
  // The end after a failure that the error trap has shown: on the screen a
  // normal end, whose exit status still tells a script that the run failed.
  // `report` goes to standard error once the console is given back, so that
  // it stays below the screen and a reader of standard output never sees it.
  [[noreturn]] void endAfterTrappedFailure(std::string report = {});
  // Where the guide that the error message names is on this system.
  std::string guidePath() const {
    return platform_.guidePath ? platform_.guidePath() : std::string();
  }
  // Ends the program when it was asked to from outside: as the break key
  // does, without waiting for a key, and after a hang-up without sending
  // anything more to the terminal. The process then ends as asked.
  [[noreturn]] void endOnRequest(const EndRequest& request);
  void addEndStep(std::function<void()> step);
  // Whether the end has begun; from then on failures no longer reach the
  // error trap.
  bool ending() const { return ending_; }

  // The pieces the operations are made of, written where printed text goes
  // (the display, or standard output when it is redirected).
  void writeText(std::string_view text);
  void lineBreak();
  void beep();

 private:
  std::string readOneAttempt(std::string_view prompt, PromptForm form, bool& accepted);
  EditedReply editWithReplyModes(LineEditor& editor);
  void writeFailureReport(std::string_view failure);
  void runEndSteps(EndReason& reason);
  void waitForKeyToEnd();
  void takeEndRequest(const EndRequest& request);
  int exitStatus(EndReason reason) const;
  void present();
  void presentBeforeWait();

  Platform platform_;
  Screen screen_;
  StreamOutput stream_;
  bool inputIsConsole_;
  bool outputIsConsole_;
  bool ending_ = false;
  bool keyWaitWanted_ = true;
  bool endedOnRequest_ = false;
  bool trappedFailure_ = false;
  std::string trapReport_;
  // The last request to end from outside: once it has come, the process
  // ends as it asks, however the end began.
  std::optional<EndRequest> request_;
  std::vector<std::function<void()>> endSteps_;
};

}  // namespace pelmora
