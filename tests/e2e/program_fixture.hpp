#pragma once

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "e2e/process_state.hpp"
#include "e2e/pty_session.hpp"
#include "support/temp_folder.hpp"

namespace pelmora::e2e {

inline bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

using testing::readFile;

// The program started in an 80 x 25 pseudo-terminal, in a folder of its own.
class ProgramTest : public ::testing::Test {
 protected:
  // A copy of one of the real maps, under the name given.
  std::string copyMap(std::string_view map, std::string_view as) const {
    return folder.copyMap(std::string(map), std::string(as));
  }

  PtyOptions options() const {
    PtyOptions o;
    o.program = PELMORA_PROGRAM;
    o.workingDirectory = folder.path();
    return o;
  }

  // Options for a run as a user without privileges (nobody, when the tests
  // run as root), in a working folder that such a user may enter.
  PtyOptions unprivilegedOptions() const {
    PtyOptions o = options();
    o.unprivileged = true;
    namespace fs = std::filesystem;
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    return o;
  }

  PtySession& start() { return start(options()); }
  PtySession& start(const PtyOptions& o) {
    session = std::make_unique<PtySession>(o);
    return *session;
  }

  // Every end: the status that tells a script how it ended (0 for the quit
  // choice or a change, 1 after the error trap or a failure end, 130 after
  // the break; an end asked for by a signal is that signal's), and the
  // terminal's settings as they were found.
  void expectCleanEnd(const ExitStatus& status) {
    ASSERT_EQ(session->waitExit(), status) << session->screen().dump();
    EXPECT_TRUE(sameSettings(session->initialTermios(), session->termiosAfterExit()));
  }

  // Waits until the prompt stands on the cursor's line with the cursor
  // right after it, ready for the reply.
  ::testing::AssertionResult waitForPrompt(std::string_view prompt) {
    std::string shown(prompt);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return session->waitFor(
        [&] {
          const CursorPosition at = screen().cursor();
          return screen().line(at.line) == shown &&
                 at.column == static_cast<int>(prompt.size()) + 1;
        },
        prompt);
  }

  // Waits until the program sleeps, as it does only while it waits for a key
  // or the clock. A key sent while it is still on its way into a pause is
  // typed ahead of the pause, which it then does not end.
  ::testing::AssertionResult waitUntilAsleep() {
    return session->waitFor([&] { return processState(session->pid()) == 'S'; },
                            "the program asleep");
  }

  // The main menu, then "1" and the file name.
  void openMap(std::string_view name) {
    ASSERT_TRUE(waitForPrompt("What is your choice? "));
    session->send("1\r");
    ASSERT_TRUE(waitForPrompt("Enter the name of the PUD file to change: "));
    session->send(std::string(name) + "\r");
  }

  const VtermScreen& screen() const { return session->screen(); }

  testing::TempFolder folder;
  std::unique_ptr<PtySession> session;
};

}  // namespace pelmora::e2e
