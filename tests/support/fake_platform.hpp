#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace pelmora::testing {

// Thrown by FakeProcess::exit so that a test can watch the program end.
struct ProcessExit {
  int status;
};

// Thrown by FakeProcess::endAsAsked: the program ended as asked from outside.
struct ProcessEndedAsAsked {
  EndRequest::Cause cause;
};

// A display that keeps its cells and cursor for the test to look at.
class FakeDisplay : public Display {
 public:
  FakeDisplay(int width = 80, int height = 25);

  int width() const override { return width_; }
  int height() const override { return height_; }
  void write(int line, int column, std::string_view chars, std::uint8_t attribute) override;
  void clearLines(int first, int last, std::uint8_t attribute) override;
  void scrollUp(int first, int last, std::uint8_t attribute) override;
  void placeCursor(int line, int column) override;
  void setCursorShape(CursorShape shape) override { shape_ = shape; }
  void bell() override { ++bells_; }
  void flush() override { ++flushes_; }
  void restore() override { restored_ = true; }

  // Line n (from 1) with its trailing blanks removed.
  std::string line(int n) const;
  // Every line, trailing blank lines removed, joined with '\n'.
  std::string text() const;
  std::uint8_t attributeAt(int line, int column) const;
  int cursorLine() const { return cursorLine_; }
  int cursorColumn() const { return cursorColumn_; }
  CursorShape shape() const { return shape_; }
  int bells() const { return bells_; }
  int flushes() const { return flushes_; }
  bool restored() const { return restored_; }
  // Fills every cell, to show that a clear blanks what was there.
  void fill(char c);

 private:
  struct Cell {
    char ch = ' ';
    std::uint8_t attribute = 0;
  };
  Cell& at(int line, int column);

  int width_;
  int height_;
  std::vector<Cell> cells_;
  int cursorLine_ = 1;
  int cursorColumn_ = 1;
  CursorShape shape_ = CursorShape::Hidden;
  int bells_ = 0;
  int flushes_ = 0;
  bool restored_ = false;
};

class FakeClock : public Clock {
 public:
  Nanos now() override { return now_; }
  void set(Nanos t) { now_ = t; }

 private:
  Nanos now_ = 0;
};

// Keys with the time they are pressed. Keys pressed at or before the clock's
// time are typed ahead; later ones arrive as the program waits for them.
class FakeKeyboard : public Keyboard {
 public:
  explicit FakeKeyboard(FakeClock& clock) : clock_(clock) {}

  void press(Key key, Nanos at = 0) { script_.push_back({at, key}); }
  void type(std::string_view text, Nanos at = 0);

  Key readKey() override;
  bool keyWaiting() override;
  void flush() override;
  bool waitForPress(std::optional<Nanos> deadline) override;
  void restore() override { restored_ = true; }
  void beginReply() override { ++replies_; }

  bool restored() const { return restored_; }
  std::size_t keysLeft() const { return script_.size(); }

  // Called as each wait for a key press begins.
  std::function<void()> onWaitForPress;
  Nanos lastWaitBegan = -1;
  Nanos lastWaitEnded = -1;

 private:
  struct Timed {
    Nanos at;
    Key key;
  };
  bool waitFor(std::optional<Nanos> deadline);

  FakeClock& clock_;
  std::deque<Timed> script_;
  bool restored_ = false;
  int replies_ = 0;
};

class FakeStreams : public StandardStreams {
 public:
  bool inputIsConsole() const override { return inputConsole; }
  bool outputIsConsole() const override { return outputConsole; }
  // All of the input is there from the start, unless `readSize` is set:
  // then it comes as a pipe brings it, each read that many bytes more.
  std::string_view bufferedInput() const override {
    const std::size_t end = readSize == 0 ? input.size() : std::min(readEnd, input.size());
    return std::string_view(input).substr(0, end).substr(std::min(inputRead, end));
  }
  void takeBufferedInput(std::size_t count) override {
    inputRead = std::min(inputRead + count, input.size());
  }
  void readInput() override {
    if (readSize != 0 && bufferedInput().empty()) readEnd = inputRead + readSize;
  }
  bool inputEnded() const override { return inputRead >= input.size(); }
  void writeOutput(std::string_view bytes) override {
    output += bytes;
    writes.emplace_back(bytes);
  }
  void writeErrorLine(std::string_view line) override { errorLines.emplace_back(line); }

  bool inputConsole = true;
  bool outputConsole = true;
  std::string input;
  std::size_t inputRead = 0;
  std::size_t readSize = 0;
  std::size_t readEnd = 0;
  std::string output;
  std::vector<std::string> writes;  // each writeOutput, as it came
  std::vector<std::string> errorLines;
};

class FakeProcess : public Process {
 public:
  [[noreturn]] void exit(int status) override { throw ProcessExit{status}; }
  [[noreturn]] void endAsAsked(const EndRequest& request) override {
    throw ProcessEndedAsAsked{request.cause};
  }
};

// A file system that no test of the console touches.
class UnusedFileSystem : public FileSystem {
 public:
  OpenResult open(const std::string&, Access) override { return {SysError::Other, NoFileHandle}; }
  CloseResult close(FileHandle) override { return CloseResult{}; }
  SysError lockExclusive(FileHandle) override { return SysError::None; }
  bool pathLeadsTo(const std::string&, const FileIdentity&) override { return true; }
  TransferResult replaceWhole(const std::string&, FileHandle,
                              std::span<const std::uint8_t>) override {
    return {SysError::Other, 0};
  }
  SysError probeLock(FileHandle) override { return SysError::None; }
  SysError setRawDevice(FileHandle) override { return SysError::None; }
  TransferResult readAt(FileHandle, std::int64_t, std::uint8_t*, std::size_t) override {
    return {SysError::Other, 0};
  }
  TransferResult writeAt(FileHandle, std::int64_t, const std::uint8_t*, std::size_t) override {
    return {SysError::Other, 0};
  }
  HostDrives drives() override { return HostDrives{'C', {HostDrive{'C', "/", "/"}}}; }
  bool entryExists(const std::string&) override { return false; }
  DirectoryListing listDirectory(const std::string&) override { return {}; }
  CheckResult writeAccess(const std::string&) override { return {SysError::Other}; }
  EntryStatus status(const std::string&) override { return {SysError::Other}; }
  EntryStatus linkStatus(const std::string&) override { return {SysError::Other}; }
  OpenResult openFolder(const std::string&) override { return {SysError::Other, NoFileHandle}; }
  OpenResult openFolderIn(FileHandle, const std::string&) override {
    return {SysError::Other, NoFileHandle};
  }
  OpenResult openIn(FileHandle, const std::string&, Access) override {
    return {SysError::Other, NoFileHandle};
  }
  DirectoryListing listFolder(FileHandle) override { return {SysError::Other, {}, 0, {}}; }
  EntryStatus statusIn(FileHandle, const std::string&, bool) override { return {SysError::Other}; }
};

// Everything the console needs, faked, with an optional real file system.
struct FakePlatform {
  explicit FakePlatform(int width = 80, int height = 25) : display(width, height) {}

  Platform platform() {
    return Platform{
        display, keyboard, clock, streams, *files, process, [this] { return guidePath; }};
  }

  FakeDisplay display;
  FakeClock clock;
  FakeKeyboard keyboard{clock};
  FakeStreams streams;
  UnusedFileSystem unusedFiles;
  FileSystem* files = &unusedFiles;
  FakeProcess process;
  std::string guidePath = "/guide/PELMORA.TXT";
};

}  // namespace pelmora::testing
