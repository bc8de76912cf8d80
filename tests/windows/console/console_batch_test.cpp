// A command-line batch in a console of its own, ended from the console
// while it changes map after map: the change in progress is finished whole,
// the console gets its code page back, and the status says the program was
// ended from outside.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "console_session.hpp"
#include "support/temp_folder.hpp"

namespace pelmora::testing {
namespace {

using namespace std::chrono_literals;

std::string bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr int Maps = 1500;
constexpr std::size_t TerrainByte = 106;  // the low byte of ambush.pud's terrain word

std::filesystem::path mapNumbered(const TempFolder& folder, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "m%04d.pud", i);
  return folder.path() / name;
}

TEST(ConsoleBatch, AnEndFromTheConsoleFinishesTheChangeAndGivesTheCodePageBack) {
  TempFolder folder;
  // Outside the pattern: the map that every copy starts from.
  const std::filesystem::path first = folder.copyMap("ambush.pud", "ambush.map");
  const std::string before = bytesOf(first);
  std::string after = before;
  after[TerrainByte] = 3;  // Swampland

  // Ctrl-Break cannot be sent under wine: Ctrl-C stands for the control
  // events, which all take the same way.
  {
    for (int i = 0; i < Maps; ++i) {
      ASSERT_TRUE(CopyFileW(first.c_str(), mapNumbered(folder, i).c_str(), FALSE));
    }
    ConsoleSession session(
        L"\"" + std::filesystem::path(PELMORA_PROGRAM).wstring() + L"\" -t swampland *.pud",
        folder.path());
    // Read once: the program may switch the console to UTF-8 between two reads.
    const UINT seen = GetConsoleOutputCP();
    const UINT found = seen == CP_UTF8 ? GetOEMCP() : seen;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (bytesOf(mapNumbered(folder, 20)) == before && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(5ms);
    }
    // The driver shares the console: it ignores the event itself until the
    // program has ended.
    SetConsoleCtrlHandler(nullptr, TRUE);
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    EXPECT_EQ(static_cast<DWORD>(session.exitStatus(10000ms)),
              static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
    SetConsoleCtrlHandler(nullptr, FALSE);
    EXPECT_EQ(GetConsoleOutputCP(), found);

    int changed = 0;
    for (int i = 0; i < Maps; ++i) {
      const std::string now = bytesOf(mapNumbered(folder, i));
      ASSERT_TRUE(now == before || now == after) << i;
      changed += now == after;
    }
    EXPECT_GT(changed, 20);
    EXPECT_LT(changed, Maps) << "the batch was done before the event came";
  }
}

}  // namespace
}  // namespace pelmora::testing
