// Standard output and error of the command-line forms on Windows: each
// piece goes straight to its handle, and a refused write fails the command.

#include "platform/windows/handle_output.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace pelmora {
namespace {

class Pipe : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 16)); }
  void TearDown() override {
    if (readEnd != nullptr) CloseHandle(readEnd);
    CloseHandle(writeEnd);
  }
  std::string drained() {
    std::string bytes;
    DWORD waiting = 0;
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
      char buffer[4096];
      DWORD got = 0;
      if (!ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
      bytes.append(buffer, got);
    }
    return bytes;
  }

  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
};

TEST_F(Pipe, EachPieceGoesOutAsItIsWritten) {
  HandleOutput out(writeEnd);
  out << "one " << '2';
  EXPECT_EQ(drained(), "one 2");
  EXPECT_TRUE(out.flush());
}

TEST_F(Pipe, AReaderThatHasGoneFailsTheFlush) {
  CloseHandle(readEnd);
  readEnd = nullptr;
  HandleOutput out(writeEnd);
  out << "lost\n";
  EXPECT_FALSE(out.flush());
  out << "and later text";
  EXPECT_FALSE(out.flush()) << "a failure is not forgotten";
}

}  // namespace
}  // namespace pelmora
