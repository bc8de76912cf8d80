/*
 * Runs FileService on real files, devices and a FUSE mount, and checks both the bytes that end up
 * on disk and the kind of each failure. Most tests take the path of openMap: a check open, a
 * close, then an update open under the same number, after which ReadAt and WriteAt work at
 * positions counted from 1. RefusingFileSystem stands between the service and the disk, to refuse
 * chosen kinds of access and to count reads. Position 107, index 106 in a string, is the one used
 * nearly throughout.
 */
#include "mapfile/file_service.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "failure/run_time_failure.hpp"
#include "support/fault_mount.hpp"
#include "support/refusing_file_system.hpp"
#include "support/temp_folder.hpp"

namespace pelmora {
namespace {

using namespace std::chrono_literals;
using testing::readFile;

// Passes when the statement throws a RunTimeFailure of the expected kind. Another type of
// exception is not caught here and ends the test. The check is not fatal, so the lines after it
// still run.
#define EXPECT_FAILURE(statement, expected)                            \
  do {                                                                 \
    try {                                                              \
      statement;                                                       \
      ADD_FAILURE() << #statement " did not fail";                     \
    } catch (const RunTimeFailure& failure) {                          \
      EXPECT_EQ(failure.kind(), expected) << describe(failure.kind()); \
    }                                                                  \
  } while (false)

// Each test gets a fresh fixture, so open numbers and refusals do not carry over. The service is
// built on `system` and declared after it, so it is also destroyed first.
class FileServiceTest : public ::testing::Test {
 protected:
  // The area starts as 0xAA, so a zero in the result was put there by ReadAt and is not left over.
  std::array<std::uint8_t, 2> readWord(int number = MapFile) {
    std::array<std::uint8_t, 2> word{0xAA, 0xAA};
    files.ReadAt(number, 107, word.data(), word.size());
    return word;
  }
  // The close between the two opens is needed: a number still in use fails with FileAlreadyOpen.
  // The map stays open for the caller.
  void openMap(const std::string& path) {
    files.OpenForCheck(path, MapFile);
    files.Close(MapFile);
    files.OpenForUpdate(path, MapFile);
  }

  testing::TempFolder folder;
  testing::RefusingFileSystem system;
  FileService files{system};
};

TEST_F(FileServiceTest, ReadsAndWritesOneByteAtAPosition) {
  const std::string path = folder.copyMap("farscape.pud");
  const std::string before = readFile(path);
  openMap(path);
  EXPECT_EQ(readWord(), (std::array<std::uint8_t, 2>{0, 0}));
  // The literal passes one byte, without its terminator. The read after it shows that the byte at
  // 108 is untouched.
  files.WriteAt(MapFile, 107, "\x02");
  EXPECT_EQ(readWord(), (std::array<std::uint8_t, 2>{2, 0}));
  files.Close(MapFile);
  std::string expected = before;
  expected[106] = 2;
  // Comparing the whole file also catches a changed length or a byte written elsewhere.
  EXPECT_EQ(readFile(path), expected);
}

TEST_F(FileServiceTest, BytesPastTheEndReadAsZero) {
  // The file ends at position 106, so both bytes of the word lie past its end. The filling is 7,
  // so the zeros cannot come from the file.
  const std::string shortFile = folder.write("short.pud", std::string(106, '\x07'));
  openMap(shortFile);
  EXPECT_EQ(readWord(), (std::array<std::uint8_t, 2>{0, 0}));
  files.Close(MapFile);

  // One byte longer: position 107 is the last byte and reads as 3, while 108 is past the end and
  // reads as 0.
  const std::string exact = folder.write("exact.pud", std::string(106, '\x07') + '\x03');
  openMap(exact);
  EXPECT_EQ(readWord(), (std::array<std::uint8_t, 2>{3, 0}));
}

TEST_F(FileServiceTest, WritingPastTheEndGrowsTheFileTo107Bytes) {
  const std::string path = folder.write("tiny.pud", "PUD");
  openMap(path);
  files.WriteAt(MapFile, 107, "\x01");
  files.Close(MapFile);
  const std::string bytes = readFile(path);
  // Fatal, because bytes[106] below needs the full length.
  ASSERT_EQ(bytes.size(), 107u);
  EXPECT_EQ(bytes.substr(0, 3), "PUD");
  EXPECT_EQ(bytes[106], '\x01');
}

TEST_F(FileServiceTest, FileThatMayOnlyBeReadOpensAndFailsAtTheWrite) {
  const std::string path = folder.write("locked.pud", std::string(200, '\x02'));
  // With these two refused, the update open can still succeed by falling back to reading alone.
  // The lack of write access then shows at the write.
  system.refused = {Access::ReadWrite, Access::WriteOnly};
  openMap(path);
  EXPECT_EQ(readWord(), (std::array<std::uint8_t, 2>{2, 2}));
  // The length is given because a plain "\0" would become an empty view, and so a write of no
  // bytes.
  EXPECT_FAILURE(files.WriteAt(MapFile, 107, std::string_view("\0", 1)),
                 FailureKind::PathFileAccessError);
  // A refused write leaves the number open, unlike the failed device write on /dev/full further
  // down.
  EXPECT_TRUE(files.isOpen(MapFile));
  EXPECT_EQ(readFile(path), std::string(200, '\x02'));
}

// A file that may only be written refuses every read, one of no bytes too.
TEST_F(FileServiceTest, FileThatMayOnlyBeWrittenRefusesEveryRead) {
  const std::string path = folder.write("wo.pud", std::string(200, '\x02'));
  // Reading alone would be allowed here, yet the open ends up write-only: writing is tried before
  // reading once both together are refused.
  system.refused = {Access::ReadWrite};
  openMap(path);
  std::uint8_t byte = 0;
  for (std::size_t count : {std::size_t{1}, std::size_t{0}}) {
    EXPECT_FAILURE(files.ReadAt(MapFile, 107, &byte, count), FailureKind::PathFileAccessError);
  }
  files.WriteAt(MapFile, 107, "\x01");
  EXPECT_EQ(readFile(path)[106], '\x01');
}

TEST_F(FileServiceTest, AccessRefusalsAndTheirKinds) {
  const std::string path = folder.write("m.pud", "x");
  // No access is left to fall back to, so the open itself fails, for the check as for the update.
  system.refused = {Access::ReadWrite, Access::WriteOnly, Access::ReadOnly};
  EXPECT_FAILURE(files.OpenForCheck(path, MapFile), FailureKind::PathFileAccessError);
  EXPECT_FAILURE(files.OpenForUpdate(path, MapFile), FailureKind::PathFileAccessError);
  // The same refusals with another system error give another kind: a sharing violation is reported
  // as PermissionDenied.
  system.refusal = SysError::SharingViolation;
  EXPECT_FAILURE(files.OpenForCheck(path, MapFile), FailureKind::PermissionDenied);
  EXPECT_FAILURE(files.OpenForUpdate(path, MapFile), FailureKind::PermissionDenied);
  EXPECT_FALSE(files.isOpen(MapFile));
}

TEST_F(FileServiceTest, MissingFilesAndPaths) {
  EXPECT_FAILURE(files.OpenForCheck(folder.file("none.pud"), MapFile), FailureKind::FileNotFound);
  // The existence check must not create the file it looks for.
  EXPECT_FALSE(std::filesystem::exists(folder.file("none.pud")));
  // A missing folder is told apart from a missing file in an existing folder.
  EXPECT_FAILURE(files.OpenForCheck(folder.file("nodir/none.pud"), MapFile),
                 FailureKind::PathNotFound);
  EXPECT_FAILURE(files.OpenForUpdate(folder.file("nodir/none.pud"), MapFile),
                 FailureKind::PathNotFound);
  // A directory is no file: refused as an access.
  EXPECT_FAILURE(files.OpenForCheck(folder.path().string(), MapFile),
                 FailureKind::PathFileAccessError);
  EXPECT_FAILURE(files.OpenForUpdate(folder.path().string(), MapFile),
                 FailureKind::PathFileAccessError);
}

// The update open comes right after the existence check; a file removed in
// between is not made anew.
TEST_F(FileServiceTest, UpdateOpenOfAFileRemovedAfterTheCheckFailsAndCreatesNothing) {
  const std::string path = folder.write("gone.pud", std::string(200, '\x01'));
  files.OpenForCheck(path, MapFile);
  files.Close(MapFile);
  std::filesystem::remove(path);
  // openMap is spelled out in this test so that the file can be removed between its two halves.
  EXPECT_FAILURE(files.OpenForUpdate(path, MapFile), FailureKind::FileNotFound);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(files.isOpen(MapFile));
}

TEST_F(FileServiceTest, NumbersNamesPositionsAndModes) {
  const std::string path = folder.write("m.pud", std::string(120, 'a'));
  EXPECT_FAILURE(files.OpenForCheck("", MapFile), FailureKind::BadFileNameOrNumber);
  // Numbers run from 1 to 255: 0 and 256 are refused, and 255 is opened below.
  EXPECT_FAILURE(files.OpenForCheck(path, 0), FailureKind::BadFileNameOrNumber);
  EXPECT_FAILURE(files.OpenForCheck(path, 256), FailureKind::BadFileNameOrNumber);
  EXPECT_FAILURE(readWord(2), FailureKind::BadFileNameOrNumber);

  files.OpenForCheck(path, MapFile);
  EXPECT_FAILURE(files.OpenForUpdate(path, MapFile), FailureKind::FileAlreadyOpen);
  // A file opened for the check can be neither read nor written; that takes the update open.
  EXPECT_FAILURE(readWord(), FailureKind::BadFileMode);
  EXPECT_FAILURE(files.WriteAt(MapFile, 107, "x"), FailureKind::BadFileMode);
  files.Close(MapFile);

  files.OpenForUpdate(path, 255);
  std::uint8_t byte = 0;
  // Positions start at 1, so 0 is refused like a negative one.
  EXPECT_FAILURE(files.ReadAt(255, 0, &byte, 1), FailureKind::BadRecordNumber);
  EXPECT_FAILURE(files.WriteAt(255, -4, "x"), FailureKind::BadRecordNumber);
  // The start is the largest 32-bit position, but the second byte would lie at 2147483648. The
  // whole range has to fit, not just its start.
  EXPECT_FAILURE(files.ReadAt(255, 2147483647, &byte, 2), FailureKind::BadRecordNumber);
  // Writing no bytes at a valid position succeeds and changes nothing.
  files.WriteAt(255, 5, "");
  EXPECT_EQ(readFile(path), std::string(120, 'a'));
}

TEST_F(FileServiceTest, CloseOfANumberThatIsNotOpenAndCloseAll) {
  // Closing a number that was never opened does nothing, and so does CloseAll with no file open.
  files.Close(7);
  files.CloseAll();
  const std::string a = folder.write("a.pud", "a");
  const std::string b = folder.write("b.pud", "b");
  files.OpenForUpdate(a, 1);
  files.OpenForCheck(b, 2);
  files.CloseAll();
  EXPECT_FALSE(files.isOpen(1));
  EXPECT_FALSE(files.isOpen(2));
  // An open that still found the number or the file in use would throw and fail the test.
  files.OpenForUpdate(a, 1);  // the number is free again
}

TEST_F(FileServiceTest, CharacterDevicesAreNotPositionedAndShortReadsAreZeroFilled) {
  openMap("/dev/null");
  // /dev/null reports the end at once, so the whole word is filled with zeros.
  EXPECT_EQ(readWord(), (std::array<std::uint8_t, 2>{0, 0}));
  files.WriteAt(MapFile, 107, "\x03");
  files.Close(MapFile);
}

TEST_F(FileServiceTest, ShortWriteClosesTheFileAndFails) {
  openMap("/dev/full");
  // /dev/full opens normally but fails each write for lack of space. The failure also gives the
  // number back.
  EXPECT_FAILURE(files.WriteAt(MapFile, 107, "\x03"), FailureKind::DeviceIoError);
  EXPECT_FALSE(files.isOpen(MapFile));
}

// Things that are no map and would wait for ever, for a writer or for a
// keyboard, are refused at the open, without waiting. Should the open wait
// all the same, a writer comes after a while, so that the test fails rather
// than hangs.
TEST_F(FileServiceTest, FifosTerminalsAndSocketsAreRefusedAtOnce) {
  const std::string fifo = folder.file("fifo.pud");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::atomic<bool> done{false};
  // Use no fatal check between here and the join: returning early would destroy a running thread
  // object, which ends the program.
  std::thread writer([&] {
    // 300 waits of 10 ms make 3 s, beyond the 2 s allowed below, so an open that had to be rescued
    // also fails the time check.
    for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(10ms);
    if (done) return;
    // Without a reader at the other end this open fails at once instead of waiting, so the helper
    // cannot hang itself.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FAILURE(files.OpenForCheck(fifo, MapFile), FailureKind::PathFileAccessError);
  EXPECT_FAILURE(files.OpenForUpdate(fifo, MapFile), FailureKind::PathFileAccessError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "the open waited for a writer";
  // Set before the join, so that the helper stops at its next look instead of running out its 3 s.
  done = true;
  writer.join();

  // O_NOCTTY keeps the new terminal from becoming the test's controlling one. Its other side must
  // be unlocked before it can be opened, or the refusal would come from the lock. The master stays
  // open until both opens have been tried.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string terminal = ::ptsname(master);
  EXPECT_FAILURE(files.OpenForCheck(terminal, MapFile), FailureKind::PathFileAccessError);
  EXPECT_FAILURE(files.OpenForUpdate(terminal, MapFile), FailureKind::PathFileAccessError);
  ::close(master);

  const std::string socketPath = folder.file("sock.pud");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  // Binding is what makes the socket file; nothing has to listen on it.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_FAILURE(files.OpenForCheck(socketPath, MapFile), FailureKind::PathFileAccessError);
  EXPECT_FAILURE(files.OpenForUpdate(socketPath, MapFile), FailureKind::PathFileAccessError);
  ::close(sock);
  EXPECT_FALSE(files.isOpen(MapFile));
}

// Two runs on one map: the second finds it held from the update open to the
// close, as a lock violation; the existence check is not held up.
TEST_F(FileServiceTest, UpdateOpenHoldsTheMapAgainstAnotherUpdateUntilTheClose) {
  const std::string path = folder.write("shared.pud", std::string(200, '\x00'));
  // The second service has a file system of its own, so that each side's refusals can be set
  // separately.
  testing::RefusingFileSystem otherSystem;
  FileService other{otherSystem};
  openMap(path);
  other.OpenForCheck(path, MapFile);
  other.Close(MapFile);
  EXPECT_FAILURE(other.OpenForUpdate(path, MapFile), FailureKind::PermissionDenied);
  EXPECT_FALSE(other.isOpen(MapFile));
  files.Close(MapFile);
  other.OpenForUpdate(path, MapFile);

  // A map that may only be read is held all the same.
  system.refused = {Access::ReadWrite, Access::WriteOnly};
  // The roles are now swapped: `other` holds the map, and `files`, limited to reading, still finds
  // it held.
  EXPECT_FAILURE(files.OpenForUpdate(path, MapFile), FailureKind::PermissionDenied);
  other.Close(MapFile);
  files.OpenForUpdate(path, MapFile);
  // Now both sides can only read, and the first still keeps the second out: the hold does not
  // depend on write access.
  otherSystem.refused = {Access::ReadWrite, Access::WriteOnly};
  EXPECT_FAILURE(other.OpenForUpdate(path, MapFile), FailureKind::PermissionDenied);
}

// A file system whose reads come back short (here 4 bytes a read, on the
// tests' FUSE file system): the area is filled all the same, and only bytes
// past the end of the file read as zero.
TEST(FileServiceOnShortReads, AreaIsFilledUpToTheEndOfTheFile) {
  if (auto why = testing::fuseMissing()) GTEST_SKIP() << *why;
  testing::TempFolder folder;
  // Declared after the folder, so the mount is destroyed before the folder that contains it.
  testing::FaultMount mount(folder.path() / "backing", folder.path() / "mnt", {"--short-reads=4"});
  if (mount.failure()) GTEST_SKIP() << *mount.failure();
  std::string bytes(118, '\0');
  // Each byte holds its own index, so a piece read from the wrong offset shows as a wrong value.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  // Written straight to the backing folder, past the mount. The temporary stream closes at the end
  // of the statement, so the bytes are there before the opens.
  std::ofstream(folder.path() / "backing" / "map.pud", std::ios::binary) << bytes;
  const std::string path = (folder.path() / "mnt" / "map.pud").string();

  testing::RefusingFileSystem system;
  FileService files{system};
  files.OpenForCheck(path, MapFile);
  files.Close(MapFile);
  files.OpenForUpdate(path, MapFile);
  std::array<std::uint8_t, 16> area{};
  area.fill(0xAA);
  // Of 118 bytes, 106 come before position 107, so 12 are left for an area of 16. The count
  // returned covers those 12 and not the four zeros added.
  EXPECT_EQ(files.ReadAt(MapFile, 107, area.data(), area.size()), 12u);
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(area[i], 106 + i) << i;
  for (std::size_t i = 12; i < 16; ++i) EXPECT_EQ(area[i], 0) << i;
  // Twelve bytes at four a read take at least three reads. More are allowed, since another may be
  // needed to find the end.
  EXPECT_GE(system.reads, 3);
  files.Close(MapFile);
}

}  // namespace
}  // namespace pelmora
