#include "console/console.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "console/exit_status.hpp"
#include "console/input_sources.hpp"
#include "console/line_editor.hpp"
#include "console/pause_ticks.hpp"
#include "console/reply_rules.hpp"
#include "failure/run_time_failure.hpp"

namespace pelmora {

namespace {

// Long enough that a key still held from the last reply does not dismiss
// the final message.
constexpr Nanos EndKeyDelay = 300'000'000;

}  // namespace

Console::Console(const Platform& platform)
    : platform_(platform),
      screen_(platform.display),
      stream_(platform.streams),
      inputIsConsole_(platform.streams.inputIsConsole()),
      outputIsConsole_(platform.streams.outputIsConsole()) {}

// The end of every console operation: what it drew goes out. Text printed
// to a redirected output is gathered until the program waits (a prompt, the
// pause, the key at the end) or ends: a reader sees the same text by each
// wait, in one write instead of one per line.
void Console::present() {
  screen_.present(CursorShape::Hidden);
}

void Console::presentBeforeWait() {
  present();
  stream_.flush();
}

void Console::clearScreen() {
  screen_.clear();
  present();
}

void Console::printLine(std::string_view text) {
  if (outputIsConsole_) {
    screen_.printLine(text);
    present();
    return;
  }
  // A column past the width (a long prompt on a narrow screen) leaves no
  // room at all, rather than a negative amount.
  const auto room = static_cast<std::size_t>(std::max(0, screen_.width() - stream_.column() + 1));
  if (text.size() > room && stream_.column() != 1) stream_.lineBreak();
  stream_.write(text);
  stream_.lineBreak();
  present();
}

void Console::writeText(std::string_view text) {
  if (outputIsConsole_) {
    screen_.writeText(text);
  } else {
    stream_.write(text);
  }
}

void Console::lineBreak() {
  if (outputIsConsole_) {
    screen_.lineBreak();
  } else {
    stream_.lineBreak();
  }
}

// The bell character goes where printed text goes: the console sounds it,
// a redirected output keeps it as the byte 7. It takes no column.
void Console::beep() {
  if (outputIsConsole_) {
    platform_.display.bell();
  } else {
    stream_.bell();
  }
}

void Console::pause(std::int32_t seconds) {
  presentBeforeWait();
  const std::uint32_t ticks = pauseTicks(seconds);
  if (ticks == 0) {
    while (!platform_.keyboard.waitForPress(std::nullopt)) {
    }
    return;
  }
  // The count runs on the clock's own ticks: the pause ends at the tick
  // boundary `ticks` periods on, wherever in its period it began.
  const Nanos tickNow = platform_.clock.now() / ClockTick;
  const Nanos deadline = (tickNow + static_cast<Nanos>(ticks)) * ClockTick;
  platform_.keyboard.waitForPress(deadline);
}

std::string Console::readReply(std::string_view prompt, PromptForm form) {
  for (;;) {
    bool accepted = false;
    std::string value = readOneAttempt(prompt, form, accepted);
    if (accepted) return value;
    lineBreak();
    writeText("Redo from start");
    lineBreak();
  }
}

std::string Console::readOneAttempt(std::string_view prompt, PromptForm form, bool& accepted) {
  writeText(prompt);
  if (form == PromptForm::Question) writeText("? ");
  // A reader at the other end of a pipe sees the prompt before the reply:
  // before the keyboard is read, or before more of the input is. A reply
  // that has come already waits for nobody, and its prompt goes out with
  // what follows.
  if (!outputIsConsole_ && inputIsConsole_) stream_.flush();
  const bool echo = inputIsConsole_ || outputIsConsole_;
  KeyboardSource keyboardKeys(platform_.keyboard);
  RedirectedInputSource inputKeys(platform_.streams, platform_.keyboard,
                                  [this] { stream_.flush(); });
  KeySource& keys = inputIsConsole_ ? static_cast<KeySource&>(keyboardKeys) : inputKeys;
  LineEditor editor(keys, screen_, echo, [this] { beep(); });

  const EditedReply reply = editWithReplyModes(editor);
  if (reply.end == ReplyEnd::Break) endProgram(EndReason::Break);

  if (!outputIsConsole_) {
    stream_.write(reply.line);
    stream_.lineBreak();
  }
  if (echo) screen_.lineBreak();
  present();
  std::optional<std::string> value = takeReplyApart(reply.line);
  accepted = value.has_value();
  return value.value_or(std::string());
}

// Terminal modes that only typing needs are on while the editor runs, and
// off again however it ends.
EditedReply Console::editWithReplyModes(LineEditor& editor) {
  struct ReplyModes {
    Keyboard& keyboard;
    explicit ReplyModes(Keyboard& k) : keyboard(k) { keyboard.beginReply(); }
    ~ReplyModes() { keyboard.endReply(); }
  } modes(platform_.keyboard);
  return editor.edit();
}

void Console::addEndStep(std::function<void()> step) {
  endSteps_.push_back(std::move(step));
}

void Console::writeFailureReport(std::string_view failure) {
  char location[16];
  std::snprintf(location, sizeof location, "%04X:%04X", 0u, 0u);
  std::string report(failure);
  report += " in module PELMORA  at address ";
  report += location;
  lineBreak();
  writeText(report);
  lineBreak();
}

// Each end step runs once. One that fails turns the end into a failure end;
// the steps after it still run, so every file is closed that can be.
void Console::runEndSteps(EndReason& reason) {
  for (const auto& step : endSteps_) {
    try {
      step();
    } catch (const RunTimeFailure& failure) {
      if (reason != EndReason::Failure) {
        reason = EndReason::Failure;
        writeFailureReport(describe(failure.kind()));
      }
    }
  }
}

void Console::waitForKeyToEnd() {
  lineBreak();
  writeText("Hit any key to return to system");
  presentBeforeWait();
  Keyboard& keyboard = platform_.keyboard;
  try {
    const Nanos delayEnd = platform_.clock.now() + EndKeyDelay;
    while (platform_.clock.now() < delayEnd) keyboard.waitForPress(delayEnd);
    keyboard.flush();
    while (!keyboard.waitForPress(std::nullopt)) {
    }
    keyboard.flush();
  } catch (const EndRequest& request) {
    takeEndRequest(request);  // asked to end while waiting: the wait is over
  }
  lineBreak();
  present();
}

void Console::takeEndRequest(const EndRequest& request) {
  keyWaitWanted_ = false;
  request_ = request;
}

// The shell's prompt that follows comes on a line of its own, as after the
// break end's key wait.
void Console::endOnRequest(const EndRequest& request) {
  takeEndRequest(request);
  endedOnRequest_ = true;
  endProgram(EndReason::Break);
}

void Console::endAfterTrappedFailure(std::string report) {
  trappedFailure_ = true;
  trapReport_ = std::move(report);
  endProgram(EndReason::Normal);
}

int Console::exitStatus(EndReason reason) const {
  if (reason == EndReason::Failure || trappedFailure_) return EndedFailed;
  if (reason == EndReason::Break) return EndedBroken;
  return EndedDone;
}

void Console::endProgram(EndReason reason, std::string_view failure) {
  ending_ = true;
  if (reason == EndReason::Break) {
    try {
      platform_.keyboard.flush();
    } catch (const EndRequest& request) {
      takeEndRequest(request);
    }
    writeText("*Break*");
    if (endedOnRequest_) lineBreak();
  } else if (reason == EndReason::Failure) {
    writeFailureReport(failure);
  }
  runEndSteps(reason);
  const bool keyTakenAtEnd =
      reason != EndReason::Normal && inputIsConsole_ && outputIsConsole_ && keyWaitWanted_;
  if (keyTakenAtEnd) waitForKeyToEnd();
  if (screen_.keyLabelsShown()) screen_.showKeyLabels(false);
  presentBeforeWait();
  platform_.display.restore();
  platform_.keyboard.restore();
  // The key that ended the wait closes a window of its own too, unless a
  // line is still to come after it, which would go unread.
  if (keyTakenAtEnd && !request_ && trapReport_.empty()) platform_.process.endKeyTaken();
  if (!trapReport_.empty()) platform_.streams.writeErrorLine(trapReport_);
  if (request_) platform_.process.endAsAsked(*request_);
  platform_.process.exit(exitStatus(reason));
  std::abort();  // exit() never comes back; this keeps the promise if it did
}

}  // namespace pelmora
