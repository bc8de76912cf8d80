// A script that talks with the program through pipes, as expect(1) or a
// coprocess does: it answers each prompt only once it has seen it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "e2e/unique_fd.hpp"
#include "support/temp_folder.hpp"

namespace pelmora::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using testing::readFile;

class Conversation : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.copyMap("farscape.pud", "MAP.PUD");
    int in[2];
    int out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      // No terminal at all: a session of its own, the pipes as its streams.
      ::setsid();
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(out[1], STDERR_FILENO);
      if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
      ::execl(PELMORA_PROGRAM, PELMORA_PROGRAM, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toProgram_.reset(in[1]);
    fromProgram_.reset(out[0]);
  }

  void TearDown() override {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void say(const std::string& bytes) {
    ASSERT_EQ(::write(toProgram_.get(), bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }

  // Reads what the program prints until `text` has come, for at most 3 s.
  bool hear(const std::string& text) {
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (heard_.find(text) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd p{fromProgram_.get(), POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
      char buffer[4096];
      const ssize_t n = ::read(fromProgram_.get(), buffer, sizeof buffer);
      if (n <= 0) return false;
      heard_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }

  int exitStatus() {
    int status = 0;
    reaped_ = ::waitpid(pid_, &status, 0) == pid_;
    return reaped_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  testing::TempFolder folder;
  std::string heard_;

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  UniqueFd toProgram_;
  UniqueFd fromProgram_;
};

// Part of the name comes with the menu's reply; the rest only once the
// name's prompt is seen. The program must not keep that prompt back while it
// waits for the rest.
TEST_F(Conversation, APromptComesOutBeforeTheProgramWaitsForTheRestOfItsReply) {
  ASSERT_TRUE(hear("What is your choice? ")) << heard_;
  say("1\rMAP");
  ASSERT_TRUE(hear("Enter the name of the PUD file to change: ")) << heard_;
  say(".PUD\r");
  ASSERT_TRUE(hear("What type of terrain do you want? ")) << heard_;
  say("3\r");
  ASSERT_TRUE(hear("Terrain successfully changed to Wasteland!")) << heard_;
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(readFile((folder.path() / "MAP.PUD").string()).at(106), 2);
}

}  // namespace
}  // namespace pelmora::e2e
