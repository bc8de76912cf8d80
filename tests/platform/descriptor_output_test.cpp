// Standard output and error of the command-line forms, written through the
// program's own buffers.

#include "platform/linux/descriptor_output.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

namespace pelmora {
namespace {

// Reads until the pipe is empty. The write end is still open then, so without O_NONBLOCK the last
// read would wait forever instead of failing.
std::string drained(int fd) {
  std::string bytes;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
  return bytes;
}

class Pipe : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0); }
  void TearDown() override {
    ::close(ends[0]);
    ::close(ends[1]);
  }
  int ends[2] = {-1, -1};
};

TEST_F(Pipe, TextIsHeldBackUntilAFlushAndAllOfItIsSent) {
  {
    // The inner scope matters: "tail" is sent when the destructor runs, before the pipe is drained
    // below.
    DescriptorOutput out(ends[1]);
    out << "one\n" << '2' << "\n";
    EXPECT_EQ(drained(ends[0]), "") << "a pipe is no terminal: no write per line";
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(drained(ends[0]), "one\n2\n");
    out << "held";
    // The held text must still go out ahead of this longer one.
    out << std::string(10000, 'x');  // more than the buffer holds
    out << "tail";
  }
  EXPECT_EQ(drained(ends[0]), "held" + std::string(10000, 'x') + "tail");
}

TEST_F(Pipe, ErrorOutputFlushesStandardOutputFirstAndHoldsNothingBack) {
  DescriptorOutput out(ends[1]);
  // Both write to the same pipe, so the order of the bytes shows that out was flushed before the
  // warning.
  DescriptorOutput err(ends[1], &out);
  out << "result ";
  err << "warning ";
  EXPECT_EQ(drained(ends[0]), "result warning ");
  out << "more";
  EXPECT_EQ(drained(ends[0]), "");
}

TEST(DescriptorOutput, AWriteThatFailsFailsTheFlush) {
  // Every write to this device fails with ENOSPC.
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  DescriptorOutput out(full);
  out << "lost\n";
  EXPECT_FALSE(out.flush());
  out << "and later text";
  EXPECT_FALSE(out.flush()) << "a failure is not forgotten";
  EXPECT_EQ(out.failureCode(), ENOSPC);
  EXPECT_FALSE(out.readerGone());
  ::close(full);
}

// A pipe whose reader has closed it tells that the reader has gone, and a
// descriptor that was never there tells why too.
TEST(DescriptorOutput, AFailureKeepsTheSystemsReason) {
  // By default SIGPIPE would end the test program at the write; ignored, it lets the write fail
  // with EPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  DescriptorOutput out(ends[1]);
  out << "lost\n";
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(out.failureCode(), EPIPE);
  EXPECT_TRUE(out.readerGone());
  ::close(ends[1]);

  // An empty buffer needs no write, so the bad descriptor shows only once there is text to send.
  DescriptorOutput none(-1);
  EXPECT_TRUE(none.flush()) << "nothing written, nothing lost";
  none << "lost";
  EXPECT_FALSE(none.flush());
  EXPECT_EQ(none.failureCode(), EBADF);
  EXPECT_FALSE(none.readerGone());
}

}  // namespace
}  // namespace pelmora
