// Standard output and error of the command-line forms, written through the
// program's own stream buffers.

#include "platform/linux/descriptor_stream.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>

namespace pelmora {
namespace {

// Returns what the pipe holds now, or an empty string. It relies on O_NONBLOCK, without which the
// read after the last byte would wait for the open write end.
std::string drained(int fd) {
  std::string bytes;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
  return bytes;
}

TEST(DescriptorBuffer, HoldsTextBackUntilAFlushAndSendsAllOfIt) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
  {
    // The stream is destroyed before the buffer it uses, and a plain std::ostream does not flush
    // when destroyed, so the rest of the x's must come from the buffer's own destructor.
    DescriptorBuffer buffer(ends[1]);
    std::ostream out(&buffer);
    out << "one\n" << 2 << '\n';
    EXPECT_EQ(drained(ends[0]), "") << "a pipe is no terminal: no write per line";
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(drained(ends[0]), "one\n2\n");
    const std::string long_(10000, 'x');  // more than the buffer holds
    out << long_;
  }
  EXPECT_EQ(drained(ends[0]), std::string(10000, 'x'));
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(DescriptorBuffer, AWriteThatFailsFailsTheFlush) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  DescriptorBuffer buffer(full);
  std::ostream out(&buffer);
  out << "lost\n";
  // Every write to /dev/full fails with ENOSPC; the stream reports a failed sync by setting
  // badbit, which makes it test false.
  EXPECT_FALSE(out.flush());
  ::close(full);
}

}  // namespace
}  // namespace pelmora
