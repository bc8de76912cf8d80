#include "mapfile/file_service.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/run_time_failure.hpp"
#include "support/refusing_file_system.hpp"
#include "support/temp_folder.hpp"

namespace pelmora {
namespace {

using testing::readFile;

#define EXPECT_FAILURE(statement, expected)                            \
  do {                                                                 \
    try {                                                              \
      statement;                                                       \
      ADD_FAILURE() << #statement " did not fail";                     \
    } catch (const RunTimeFailure& failure) {                          \
      EXPECT_EQ(failure.kind(), expected) << describe(failure.kind()); \
    }                                                                  \
  } while (false)

class FileServiceTest : public ::testing::Test {
 protected:
  std::array<std::uint8_t, 2> readWord(int number = MapFile) {
    std::array<std::uint8_t, 2> word{0xAA, 0xAA};
    files.ReadAt(number, 107, word.data(), word.size());
    return word;
  }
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
  files.WriteAt(MapFile, 107, "\x02");
  EXPECT_EQ(readWord(), (std::array<std::uint8_t, 2>{2, 0}));
  files.Close(MapFile);
  std::string expected = before;
  expected[106] = 2;
  EXPECT_EQ(readFile(path), expected);
}

TEST_F(FileServiceTest, BytesPastTheEndReadAsZero) {
  const std::string shortFile = folder.write("short.pud", std::string(106, '\x07'));
  openMap(shortFile);
  EXPECT_EQ(readWord(), (std::array<std::uint8_t, 2>{0, 0}));
  files.Close(MapFile);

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
  ASSERT_EQ(bytes.size(), 107u);
  EXPECT_EQ(bytes.substr(0, 3), "PUD");
  EXPECT_EQ(bytes[106], '\x01');
}

TEST_F(FileServiceTest, FileThatMayOnlyBeReadOpensAndFailsAtTheWrite) {
  const std::string path = folder.write("locked.pud", std::string(200, '\x02'));
  system.refused = {Access::ReadWrite, Access::WriteOnly};
  openMap(path);
  EXPECT_EQ(readWord(), (std::array<std::uint8_t, 2>{2, 2}));
  EXPECT_FAILURE(files.WriteAt(MapFile, 107, std::string_view("\0", 1)),
                 FailureKind::PathFileAccessError);
  EXPECT_TRUE(files.isOpen(MapFile));
  EXPECT_EQ(readFile(path), std::string(200, '\x02'));
}

TEST_F(FileServiceTest, AccessRefusalsAndTheirKinds) {
  const std::string path = folder.write("m.pud", "x");
  system.refused = {Access::ReadWrite, Access::WriteOnly, Access::ReadOnly};
  EXPECT_FAILURE(files.OpenForCheck(path, MapFile), FailureKind::PathFileAccessError);
  EXPECT_FAILURE(files.OpenForUpdate(path, MapFile), FailureKind::PathFileAccessError);
  system.refusal = SysError::SharingViolation;
  EXPECT_FAILURE(files.OpenForCheck(path, MapFile), FailureKind::PermissionDenied);
  EXPECT_FAILURE(files.OpenForUpdate(path, MapFile), FailureKind::PermissionDenied);
  EXPECT_FALSE(files.isOpen(MapFile));
}

TEST_F(FileServiceTest, MissingFilesAndPaths) {
  EXPECT_FAILURE(files.OpenForCheck(folder.file("none.pud"), MapFile), FailureKind::FileNotFound);
  EXPECT_FALSE(std::filesystem::exists(folder.file("none.pud")));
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

TEST_F(FileServiceTest, UpdateOpenCreatesAMissingFile) {
  files.OpenForUpdate(folder.file("new.pud"), 3);
  // Created under its resolved spelling.
  EXPECT_TRUE(std::filesystem::exists(folder.file("NEW.PUD")));
  EXPECT_EQ(std::filesystem::file_size(folder.file("NEW.PUD")), 0u);
}

TEST_F(FileServiceTest, NumbersNamesPositionsAndModes) {
  const std::string path = folder.write("m.pud", std::string(120, 'a'));
  EXPECT_FAILURE(files.OpenForCheck("", MapFile), FailureKind::BadFileNameOrNumber);
  EXPECT_FAILURE(files.OpenForCheck(path, 0), FailureKind::BadFileNameOrNumber);
  EXPECT_FAILURE(files.OpenForCheck(path, 256), FailureKind::BadFileNameOrNumber);
  EXPECT_FAILURE(readWord(2), FailureKind::BadFileNameOrNumber);

  files.OpenForCheck(path, MapFile);
  EXPECT_FAILURE(files.OpenForUpdate(path, MapFile), FailureKind::FileAlreadyOpen);
  EXPECT_FAILURE(readWord(), FailureKind::BadFileMode);
  EXPECT_FAILURE(files.WriteAt(MapFile, 107, "x"), FailureKind::BadFileMode);
  files.Close(MapFile);

  files.OpenForUpdate(path, 255);
  std::uint8_t byte = 0;
  EXPECT_FAILURE(files.ReadAt(255, 0, &byte, 1), FailureKind::BadRecordNumber);
  EXPECT_FAILURE(files.WriteAt(255, -4, "x"), FailureKind::BadRecordNumber);
  EXPECT_FAILURE(files.ReadAt(255, 2147483647, &byte, 2), FailureKind::BadRecordNumber);
  files.WriteAt(255, 5, "");
  EXPECT_EQ(readFile(path), std::string(120, 'a'));
}

TEST_F(FileServiceTest, CloseOfANumberThatIsNotOpenAndCloseAll) {
  files.Close(7);
  files.CloseAll();
  const std::string a = folder.write("a.pud", "a");
  const std::string b = folder.write("b.pud", "b");
  files.OpenForUpdate(a, 1);
  files.OpenForCheck(b, 2);
  files.CloseAll();
  EXPECT_FALSE(files.isOpen(1));
  EXPECT_FALSE(files.isOpen(2));
  files.OpenForUpdate(a, 1);  // the number is free again
}

TEST_F(FileServiceTest, CharacterDevicesAreNotPositionedAndShortReadsAreZeroFilled) {
  openMap("/dev/null");
  EXPECT_EQ(readWord(), (std::array<std::uint8_t, 2>{0, 0}));
  files.WriteAt(MapFile, 107, "\x03");
  files.Close(MapFile);
}

TEST_F(FileServiceTest, ShortWriteClosesTheFileAndFails) {
  openMap("/dev/full");
  EXPECT_FAILURE(files.WriteAt(MapFile, 107, "\x03"), FailureKind::DeviceIoError);
  EXPECT_FALSE(files.isOpen(MapFile));
}

}  // namespace
}  // namespace pelmora
