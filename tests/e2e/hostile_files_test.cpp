// Map files that fight back: things that are no file, a file system that
// reads short or fails a write, a map that two runs want at once, a limit on
// file sizes, and standard descriptors that are closed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/program_fixture.hpp"
#include "support/fault_mount.hpp"

namespace pelmora::e2e {
namespace {

using namespace std::chrono_literals;

const std::string TrapLine1 = "An error has occured.  Please consult PELMORA.TXT for more";
const std::string TrapLine2 = "information on how to resolve this problem.";

// A map as the expansion's editor writes swamp maps: ERA 2, ERAX 3.
std::string swampMap() {
  std::string bytes = readFile(std::string(PELMORA_MAPS_DIR) + "/crisscross.pud");
  bytes[106] = 2;
  bytes[116] = 3;
  return bytes;
}

// The program started through the shell, which sets things up first
// (closes descriptors, lowers a limit) and then becomes the program.
PtyOptions throughShell(PtyOptions o, const std::string& setUp) {
  o.arguments = {"-c", setUp + " exec \"$0\"", o.program};
  o.program = "/bin/sh";
  return o;
}

TEST_F(ProgramTest, FifoAsTheMapEndsInTheTrapAtOnce) {
  ASSERT_EQ(::mkfifo(folder.file("FIFO.PUD").c_str(), 0644), 0);
  start();
  openMap("FIFO.PUD");
  ASSERT_TRUE(session->waitForText(TrapLine1));
  expectCleanEnd(exitedWith(1));
  EXPECT_EQ(screen().line(2), TrapLine2);
}

// Run A waits at the terrain prompt, between its read and its write, while
// run B tries the same map: B fails, and A's change is the only one made.
TEST_F(ProgramTest, SecondRunOnAMapInUseFailsAndChangesNothing) {
  const auto map = copyMap("crisscross.pud", "map.pud");
  std::string bytes = swampMap();
  folder.write("map.pud", bytes);
  start();
  openMap("map.pud");
  ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));

  PtyOptions o = options();
  o.stdinSource = StdinSource::File;
  o.stdinFile = folder.write("in.txt", "1\r\nmap.pud\r\n4\r\n");
  PtySession other(o);
  ASSERT_TRUE(other.waitForText(TrapLine1));
  ASSERT_EQ(other.waitExit(), exitedWith(1));
  EXPECT_TRUE(readFile(map) == bytes);

  session->send("2\r");
  expectCleanEnd(exitedWith(0));
  EXPECT_EQ(screen().line(12), "Terrain successfully changed to Winter!");
  bytes[106] = 1;
  bytes[116] = 1;
  EXPECT_TRUE(readFile(map) == bytes);
}

// A map that must grow past the limit on file sizes: the write fails as a
// full disk does, rather than the limit's signal ending the program.
TEST_F(ProgramTest, FileSizeLimitFailsTheWriteAsAFullDisk) {
  const std::string bytes = swampMap();
  const auto map = folder.write("small.pud", bytes);
  start(throughShell(options(), "ulimit -f 0;"));
  openMap("small.pud");
  ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
  session->send("2\r");
  ASSERT_TRUE(session->waitForText(TrapLine1));
  expectCleanEnd(exitedWith(1));
  EXPECT_TRUE(readFile(map) == bytes);
}

// Closed standard descriptors are opened on /dev/null before anything else,
// so that nothing the program opens takes their place: input that is closed
// has ended, output that is closed goes nowhere.
TEST_F(ProgramTest, ClosedStandardInputHasEnded) {
  PtyOptions o = options();
  o.stdoutFile = folder.path() / "out.txt";
  start(throughShell(o, "exec <&-;"));
  ASSERT_EQ(session->waitExit(), exitedWith(1));
  const std::string out = readFile(o.stdoutFile);
  EXPECT_TRUE(out.ends_with(TrapLine1 + "\r\n" + TrapLine2 + "\r\n")) << out;
}

TEST_F(ProgramTest, ClosedInputAndOutputEndWithTheTerminalAsItWas) {
  start(throughShell(options(), "exec <&- >&-;"));
  expectCleanEnd(exitedWith(1));
}

TEST_F(ProgramTest, ClosedStandardErrorIsOpenedOnDevNull) {
  start(throughShell(options(), "exec 2>&-;"));
  ASSERT_TRUE(waitForPrompt("What is your choice? "));
  const std::string fd = "/proc/" + std::to_string(session->pid()) + "/fd/";
  for (int n : {0, 1, 2}) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(fd + std::to_string(n), error);
    if (n == 2) {
      EXPECT_EQ(target, "/dev/null") << error.message();
    } else {
      EXPECT_TRUE(target.string().starts_with("/dev/pts/")) << target;
    }
  }
  session->send("2\r");
  expectCleanEnd(exitedWith(0));
}

// The program in a folder of the tests' FUSE file system, which misbehaves
// as each test asks.
class OnFaultyFiles : public ProgramTest {
 protected:
  void SetUp() override {
    if (auto why = testing::fuseMissing()) GTEST_SKIP() << *why;
  }
  void TearDown() override {
    session.reset();
    mount.reset();
  }

  // Mounts with `faults`, with `bytes` as MAP.PUD in it.
  void mountWith(const std::vector<std::string>& faults, const std::string& bytes) {
    std::filesystem::create_directories(folder.path() / "backing");
    folder.write("backing/MAP.PUD", bytes);
    mount = std::make_unique<testing::FaultMount>(folder.path() / "backing", folder.path() / "mnt",
                                                  faults);
    if (mount->failure()) GTEST_SKIP() << *mount->failure();
  }
  PtyOptions options() const {
    PtyOptions o = ProgramTest::options();
    o.workingDirectory = folder.path() / "mnt";
    return o;
  }
  std::string map() const { return readFile(folder.file("backing/MAP.PUD")); }

  std::unique_ptr<testing::FaultMount> mount;
};

TEST_F(OnFaultyFiles, ShortReadsStillShowASwampMap) {
  std::string bytes = swampMap();
  mountWith({"--short-reads=4"}, bytes);
  start(options());
  openMap("map.pud");
  ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
  EXPECT_EQ(screen().line(1), "The current terrain type is Swampland.");
  session->send("2\r");
  expectCleanEnd(exitedWith(0));
  bytes[106] = 1;
  bytes[116] = 1;
  EXPECT_TRUE(map() == bytes);
}

// A write that the file system refuses: the map stays as it was, and the
// line after the message tells the refusal in the system's words and the
// section of the guide for it.
struct WriteFailCase {
  const char* fault;
  const char* cause;
  int section;

  friend void PrintTo(const WriteFailCase& c, std::ostream* out) { *out << c.fault; }
};

class WriteFails : public OnFaultyFiles, public ::testing::WithParamInterface<WriteFailCase> {};

TEST_P(WriteFails, LeavesTheMapAsItWas) {
  const std::string bytes = swampMap();
  mountWith({GetParam().fault}, bytes);
  start(options());
  openMap("map.pud");
  ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
  session->send("1\r");
  ASSERT_TRUE(session->waitForText(TrapLine1));
  expectCleanEnd(exitedWith(1));
  EXPECT_TRUE(map() == bytes);
  // The last line names the cause; which guide it names depends on where
  // the program runs from, which the trap report's own tests hold.
  const std::string report = std::string("pelmora: map.pud: ") + GetParam().cause +
                             " (see PELMORA.TXT, section " + std::to_string(GetParam().section) +
                             ": ";
  const std::string& output = session->output();
  const std::size_t told = output.rfind(report);
  EXPECT_TRUE(told != std::string::npos && output.find('\n', told) == output.size() - 1) << output;
  EXPECT_TRUE(output.ends_with("/PELMORA.TXT)\r\n")) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, WriteFails,
    ::testing::Values(
        WriteFailCase{"--fail-writes=1:EIO", "Disk-media error: Input/output error", 8},
        WriteFailCase{"--fail-writes=1:ENOSPC", "Disk full: No space left on device", 5},
        WriteFailCase{"--fail-writes=1:EROFS", "Permission denied: Read-only file system", 5}));

// The map as a change to Winter leaves it: both words at once.
std::string winterOf(std::string bytes) {
  bytes[106] = 1;
  bytes[116] = 1;
  return bytes;
}

// A signal that would end the program, sent while the change's write waits
// in the file system, is taken in only once the write is done: the map is
// never left with one word changed and the other not, whether the signal
// ends the program by default or through a handler of its own.
struct HeldWriteCase {
  const char* name;
  bool dialogue;
  int signal;
};

class SignalWhileTheWriteWaits : public OnFaultyFiles,
                                 public ::testing::WithParamInterface<HeldWriteCase> {};

TEST_P(SignalWhileTheWriteWaits, LeavesTheMapWhole) {
  const HeldWriteCase& c = GetParam();
  const std::string before = swampMap();
  const std::filesystem::path marker = folder.path() / "held";
  mountWith({"--hold-writes-at=106", "--hold-marker=" + marker.string()}, before);
  PtyOptions o = options();
  if (!c.dialogue) o.arguments = {"--terrain=winter", "MAP.PUD"};
  start(o);
  if (c.dialogue) {
    openMap("map.pud");
    ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
    session->send("2\r");
  }
  ASSERT_TRUE(session->waitFor([&] { return std::filesystem::exists(marker); }, "the held write"));
  session->kill(c.signal);
  const auto status = session->waitExit(5000ms);
  ASSERT_TRUE(status.has_value());
  if (!c.dialogue) {
    EXPECT_EQ(*status, killedBy(c.signal));
  }
  EXPECT_TRUE(map() == winterOf(before));
}

// A batch started with hang-ups ignored (as nohup starts it) goes on
// through one: the hang-up that comes while the first map's write waits
// ends nothing, and every map is changed.
TEST_F(OnFaultyFiles, ABatchThatIgnoresHangUpsGoesOnThroughOne) {
  const std::string before = swampMap();
  const std::filesystem::path marker = folder.path() / "held";
  std::filesystem::create_directories(folder.path() / "backing");
  folder.write("backing/SECOND.PUD", before);
  mountWith({"--hold-writes-at=106", "--hold-marker=" + marker.string()}, before);
  PtyOptions o = options();
  o.arguments = {"-c", "trap '' HUP; exec \"$0\" --terrain=winter MAP.PUD SECOND.PUD", o.program};
  o.program = "/bin/sh";
  start(o);
  ASSERT_TRUE(session->waitFor([&] { return std::filesystem::exists(marker); }, "the held write"));
  session->kill(SIGHUP);
  const auto status = session->waitExit(5000ms);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, exitedWith(0));
  EXPECT_TRUE(map() == winterOf(before));
  EXPECT_TRUE(readFile(folder.file("backing/SECOND.PUD")) == winterOf(before));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileTheWriteWaits,
                         ::testing::Values(HeldWriteCase{"DialogueTerminated", true, SIGTERM},
                                           HeldWriteCase{"DialogueHungUp", true, SIGHUP},
                                           HeldWriteCase{"DialogueTimerRangOut", true, SIGALRM},
                                           HeldWriteCase{"DialogueUserSignal", true, SIGUSR1},
                                           HeldWriteCase{"CommandInterrupted", false, SIGINT},
                                           HeldWriteCase{"CommandTerminated", false, SIGTERM},
                                           HeldWriteCase{"CommandHungUp", false, SIGHUP}),
                         [](const ::testing::TestParamInfo<HeldWriteCase>& info) {
                           return std::string(info.param.name);
                         });

// A write that the file system reports as interrupted is made again, and
// the change goes through whole; a close that the file system refuses (a
// write error it reports only then) fails the map.
TEST_F(OnFaultyFiles, InterruptedWriteIsMadeAgain) {
  const std::string before = swampMap();
  mountWith({"--fail-writes=1:EINTR"}, before);
  PtyOptions o = options();
  o.arguments = {"--terrain=winter", "MAP.PUD"};
  start(o);
  EXPECT_EQ(session->waitExit(), exitedWith(0));
  EXPECT_TRUE(map() == winterOf(before));
}

TEST_F(OnFaultyFiles, RefusedCloseFailsTheMap) {
  mountWith({"--fail-closes=1:EIO"}, swampMap());
  PtyOptions o = options();
  o.arguments = {"--terrain=winter", "MAP.PUD"};
  start(o);
  ASSERT_TRUE(session->waitForText("pelmora: MAP.PUD: Input/output error"));
  EXPECT_EQ(session->waitExit(), exitedWith(1));
  EXPECT_EQ(screen().line(1), "pelmora: MAP.PUD: Input/output error");
}

// The dialogue's close is where a network file system reports a write it
// could not make: the map is not changed for sure until the close is done,
// so no success line may come before the error screen, not even for a moment.
TEST_F(OnFaultyFiles, DialogueCloseThatFailsShowsNoSuccess) {
  mountWith({"--fail-closes=2:EIO"}, swampMap());  // the first close ends the existence check
  start(options());
  openMap("map.pud");
  ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
  session->send("2\r");
  ASSERT_TRUE(session->waitForText(TrapLine1));
  expectCleanEnd(exitedWith(1));
  EXPECT_EQ(session->output().find("successfully"), std::string::npos);
}

// A map that cannot be closed at the end, as a network file system reports
// a write it could not make: the break's end becomes a failure end.
TEST_F(OnFaultyFiles, CloseThatFailsAtTheEndIsAFailureEnd) {
  mountWith({"--fail-closes=2:EIO"}, swampMap());  // the first close ends the existence check
  start(options());
  openMap("map.pud");
  ASSERT_TRUE(waitForPrompt("What type of terrain do you want? "));
  session->send("\x03");
  ASSERT_TRUE(session->waitForText("Hit any key to return to system"));
  EXPECT_EQ(screen().line(10), "What type of terrain do you want? *Break*");
  EXPECT_EQ(screen().line(11), "Disk-media error in module PELMORA  at address 0000:0000");
  session->pumpFor(400ms);
  session->send(" ");
  expectCleanEnd(exitedWith(1));
}

// Every refusal of a write is told in the system's own words, each in its
// own: a full disk, a quota and a size limit are three different things.
class RefusedWriteWords
    : public OnFaultyFiles,
      public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(RefusedWriteWords, AreTheSystems) {
  mountWith({std::string("--fail-writes=1:") + GetParam().first}, swampMap());
  PtyOptions o = options();
  o.arguments = {"--terrain=winter", "MAP.PUD"};
  start(o);
  EXPECT_EQ(session->waitExit(), exitedWith(1));
  EXPECT_EQ(screen().line(1), std::string("pelmora: MAP.PUD: ") + GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Errors, RefusedWriteWords,
                         ::testing::Values(std::pair{"ENOSPC", "No space left on device"},
                                           std::pair{"EDQUOT", "Disk quota exceeded"},
                                           std::pair{"EFBIG", "File too large"},
                                           std::pair{"EROFS", "Read-only file system"},
                                           std::pair{"EIO", "Input/output error"}));

// A read that waits on a slow file system: the first request to end is
// answered at once, however long the read would go on waiting.
TEST_F(OnFaultyFiles, TerminateWhileAReadWaitsEndsTheProgram) {
  mountWith({"--block-reads"}, swampMap());
  start(options());
  openMap("map.pud");
  ASSERT_TRUE(session->waitFor([&] { return screen().line(1).empty(); }, "the cleared screen"));
  session->pumpFor(300ms);
  ASSERT_FALSE(session->exited());
  session->kill(SIGTERM);
  expectCleanEnd(killedBy(SIGTERM));
  EXPECT_EQ(screen().line(1), "*Break*");
}

}  // namespace
}  // namespace pelmora::e2e
