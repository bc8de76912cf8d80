#include "platform/linux/signal_events.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/linux/start_failure.hpp"

namespace pelmora {
namespace {

// SIGTERM and SIGINT come to the program only through the pipe: without a
// descriptor for it they would be taken and never acted on. The program
// refuses to start instead, and has installed no handler when it says so.
TEST(SignalEventsStart, WithoutDescriptorsForThePipeIsAStartFailure) {
  struct sigaction terminateBefore {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &terminateBefore), 0);
  const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  // One descriptor left below the limit: a pipe takes two.
  rlimit lowered = before;
  lowered.rlim_cur = static_cast<rlim_t>(lowestFree) + 1;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  bool refused = false;
  try {
    SignalEvents events;
  } catch (const StartFailure&) {
    refused = true;
  }
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
  EXPECT_TRUE(refused);
  struct sigaction terminateAfter {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &terminateAfter), 0);
  EXPECT_EQ(terminateAfter.sa_handler, terminateBefore.sa_handler);
}

}  // namespace
}  // namespace pelmora
