// The file service on short files in a temporary folder, through the real
// file system: opens, positioned reads and writes and closes in any order,
// under any file numbers, with refused kinds of access; then the terrain
// words read from and written to a file of any contents.
//
// What the file service reads is what the file holds and what was written
// through it; a refusal is a RunTimeFailure and nothing else; a terrain
// change changes the terrain bytes of a map and nothing else, and leaves
// every other file as it was.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/open_map.hpp"
#include "failure/run_time_failure.hpp"
#include "fuzz_check.hpp"
#include "mapfile/file_service.hpp"
#include "mapformat/map_terrain.hpp"
#include "support/refusing_file_system.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace pelmora;
using testing::readFile;
using testing::RefusingFileSystem;
using testing::TempFolder;

// The files of the folder that the test follows byte by byte.
enum class File { Map, Long, InSub, Created, Null, Other };

struct Name {
  const char* typed;  // after the folder, when `inFolder`
  bool inFolder;
  File file;
};

// Names that reach each file in a different way (as typed, by case, through
// the 8.3 folding of a long name, through "..") and names that reach no file:
// a directory, a missing path, devices, refused names.
constexpr std::array<Name, 20> Names{{
    {"MAP.PUD", true, File::Map},       {"map.pud", true, File::Map},
    {"Map.Pud", true, File::Map},       {"SUB\\..\\MAP.PUD", true, File::Map},
    {"FORESTMA.PLO", true, File::Long}, {"forestmaplong", true, File::Long},
    {"SUB\\X.PUD", true, File::InSub},  {"sub/x.pud", true, File::InSub},
    {"NEW.PUD", true, File::Created},   {"NULL", true, File::Null},
    {"SUB", true, File::Other},         {"SUB\\", true, File::Other},
    {"NOPE\\X.PUD", true, File::Other}, {"*.PUD", true, File::Other},
    {"A,B", true, File::Other},         {"KYBD:", false, File::Other},
    {"COM1:", false, File::Other},      {"PIPE:", false, File::Other},
    {"SCRN:", false, File::Other},      {"D:X.PUD", false, File::Other},
}};

// One folder for the whole run, emptied for every input.
const TempFolder& folder() {
  static const TempFolder made;
  return made;
}

std::string hostPath(File file) {
  switch (file) {
    case File::Map:
      return folder().file("map.pud");
    case File::Long:
      return folder().file("forestmaplong");
    case File::InSub:
      return folder().file("sub/x.pud");
    case File::Created:
      return folder().file("NEW.PUD");
    default:
      return std::string();
  }
}

// A file's expected bytes: those below its length, the rest zero.
struct Contents {
  std::int64_t length = 0;
  std::map<std::int64_t, std::uint8_t> bytes;

  std::uint8_t at(std::int64_t offset) const {
    const auto it = bytes.find(offset);
    return it == bytes.end() ? 0 : it->second;
  }
  void write(std::int64_t offset, const std::string& data) {
    if (data.empty()) return;  // nothing written moves no end
    for (std::size_t i = 0; i < data.size(); ++i) {
      bytes[offset + static_cast<std::int64_t>(i)] = static_cast<std::uint8_t>(data[i]);
    }
    length = std::max(length, offset + static_cast<std::int64_t>(data.size()));
  }
};

struct Opened {
  File file;
  bool canRead;
  bool canWrite;
  bool update;
};

class Session {
 public:
  explicit Session(FuzzedDataProvider& input) : input_(input) {
    std::filesystem::remove_all(folder().path());
    std::filesystem::create_directories(folder().path() / "sub");
    std::filesystem::create_symlink("/dev/null", folder().path() / "NULL");
    for (File f : {File::Map, File::Long, File::InSub}) {
      const std::string bytes = input_.ConsumeRandomLengthString(200);
      std::ofstream(hostPath(f), std::ios::binary) << bytes;
      contents_[f].write(0, bytes);
    }
    for (Access a : {Access::ReadWrite, Access::WriteOnly, Access::ReadOnly}) {
      if (input_.ConsumeIntegralInRange(0, 3) == 0) system_.refused.insert(a);
    }
    constexpr std::array<SysError, 4> Refusals{SysError::AccessDenied, SysError::SharingViolation,
                                               SysError::WriteProtected, SysError::Other};
    system_.refusal = Refusals[input_.ConsumeIntegralInRange<std::size_t>(0, 3)];
  }

  void run() {
    while (input_.remaining_bytes() > 0) step();
    closeAll();
    for (const auto& [file, expected] : contents_) checkOnDisk(file, expected);
  }

 private:
  int numberFrom() {
    switch (const int n = input_.ConsumeIntegralInRange(0, 8)) {
      case 6:
        return 255;
      case 7:
        return 256;
      case 8:
        return -1;
      default:
        return n;
    }
  }

  std::int32_t positionFrom() {
    switch (input_.ConsumeIntegralInRange(0, 7)) {
      case 0:
        return 0;
      case 1:
        return input_.ConsumeIntegralInRange(std::numeric_limits<std::int32_t>::min(), 0);
      case 2:
        return std::numeric_limits<std::int32_t>::max() - input_.ConsumeIntegralInRange(0, 4);
      case 3:
        return input_.ConsumeIntegral<std::int32_t>();
      default:
        return input_.ConsumeIntegralInRange(1, 260);
    }
  }

  void step() {
    const int number = numberFrom();
    switch (input_.ConsumeIntegralInRange(0, 7)) {
      case 0:
        open(number, false);
        break;
      case 1:
      case 2:
        open(number, true);
        break;
      case 3:
      case 4:
        read(number);
        break;
      case 5:
      case 6:
        write(number);
        break;
      default:
        if (input_.ConsumeIntegralInRange(0, 3) == 0) {
          closeAll();
        } else {
          close(number);
        }
        break;
    }
  }

  // The access that an open for update ends with: the first kind that is
  // not refused, when the refusal lets it fall back.
  std::optional<Access> updateAccess() const {
    const SysError r = system_.refusal;
    const bool fallsBack = r == SysError::AccessDenied || r == SysError::SharingViolation ||
                           r == SysError::WriteProtected;
    for (Access a : {Access::ReadWrite, Access::WriteOnly, Access::ReadOnly}) {
      if (!system_.refused.count(a)) return a;
      if (!fallsBack) return std::nullopt;
    }
    return std::nullopt;
  }

  void open(int number, bool update) {
    const Name& name = Names[input_.ConsumeIntegralInRange<std::size_t>(0, Names.size() - 1)];
    const std::string typed =
        name.inFolder ? folder().path().string() + "/" + name.typed : name.typed;
    const bool wasOpen = files_.isOpen(number);
    try {
      if (update) {
        files_.OpenForUpdate(typed, number);
      } else {
        files_.OpenForCheck(typed, number);
      }
    } catch (const RunTimeFailure&) {
      // A refused open leaves the table as it was.
      FUZZ_CHECK(files_.isOpen(number) == wasOpen);
      return;
    }
    FUZZ_CHECK(!wasOpen && number >= 1 && number <= 255 && files_.isOpen(number));
    FUZZ_CHECK(name.file != File::Created);  // no open makes a file
    Opened opened{name.file, false, false, update};
    if (update && (contents_.count(name.file) || name.file == File::Null)) {
      const std::optional<Access> access = updateAccess();
      FUZZ_CHECK(access.has_value());
      opened.canRead = *access != Access::WriteOnly;
      opened.canWrite = *access != Access::ReadOnly;
    }
    open_[number] = opened;
  }

  static bool inRange(std::int32_t position, std::size_t count) {
    return position >= 1 && position - 1 + static_cast<std::int64_t>(count) <=
                                std::numeric_limits<std::int32_t>::max();
  }

  void read(int number) {
    const std::int32_t position = positionFrom();
    const auto count = input_.ConsumeIntegralInRange<std::size_t>(0, 300);
    std::vector<std::uint8_t> area(count, 0xEE);
    std::optional<std::size_t> held;
    try {
      held = files_.ReadAt(number, position, area.data(), count);
    } catch (const RunTimeFailure&) {
    }
    const auto it = open_.find(number);
    const bool known = it != open_.end() && it->second.update &&
                       (contents_.count(it->second.file) || it->second.file == File::Null);
    if (!known) return;
    const Opened& o = it->second;
    const bool expected = o.canRead && inRange(position, count);
    FUZZ_CHECK(held.has_value() == expected);
    if (!held) return;
    FUZZ_CHECK(*held <= count);
    // Bytes past the end read as zero; the count says how many the file had.
    for (std::size_t i = *held; i < count; ++i) FUZZ_CHECK(area[i] == 0);
    if (o.file == File::Null) {
      FUZZ_CHECK(*held == 0);
      return;
    }
    const Contents& c = contents_.at(o.file);
    const std::int64_t offset = position - 1;
    FUZZ_CHECK(static_cast<std::int64_t>(*held) ==
               std::clamp<std::int64_t>(c.length - offset, 0, static_cast<std::int64_t>(count)));
    for (std::size_t i = 0; i < *held; ++i) {
      FUZZ_CHECK(area[i] == c.at(offset + static_cast<std::int64_t>(i)));
    }
  }

  void write(int number) {
    std::int32_t position = positionFrom();
    // Far positions make sparse files of up to 2 GiB; now and then only.
    if (position > 4096 && input_.ConsumeIntegralInRange(0, 15) != 0) position %= 4096;
    const std::string bytes =
        input_.ConsumeBytesAsString(input_.ConsumeIntegralInRange<std::size_t>(0, 40));
    bool written = true;
    try {
      files_.WriteAt(number, position, bytes);
    } catch (const RunTimeFailure&) {
      written = false;
    }
    const auto it = open_.find(number);
    if (it == open_.end()) {
      FUZZ_CHECK(!written);
      return;
    }
    const Opened& o = it->second;
    if (!o.update) {
      FUZZ_CHECK(!written);
      return;
    }
    if (!contents_.count(o.file) && o.file != File::Null) return;
    const bool expected =
        position >= 1 && (bytes.empty() || (o.canWrite && inRange(position, bytes.size())));
    FUZZ_CHECK(written == expected);
    if (written && contents_.count(o.file)) contents_[o.file].write(position - 1, bytes);
  }

  void close(int number) {
    try {
      files_.Close(number);
    } catch (const RunTimeFailure&) {
      FUZZ_CHECK(false);  // closing a file of this folder is never refused
    }
    FUZZ_CHECK(!files_.isOpen(number));
    open_.erase(number);
  }

  void closeAll() {
    files_.CloseAll();
    for (int n : {0, 1, 2, 3, 4, 5, 255, 256, -1}) FUZZ_CHECK(!files_.isOpen(n));
    open_.clear();
  }

  static void checkOnDisk(File file, const Contents& expected) {
    const std::string path = hostPath(file);
    FUZZ_CHECK(static_cast<std::int64_t>(std::filesystem::file_size(path)) == expected.length);
    std::ifstream in(path, std::ios::binary);
    // The bytes written far out are checked where they are; the holes
    // before them read as zero.
    for (const auto& [offset, byte] : expected.bytes) {
      in.seekg(offset);
      FUZZ_CHECK(in.get() == byte);
    }
    if (expected.length <= 4096) {
      const std::string all = readFile(path);
      for (std::size_t i = 0; i < all.size(); ++i) {
        FUZZ_CHECK(static_cast<std::uint8_t>(all[i]) == expected.at(static_cast<std::int64_t>(i)));
      }
    }
  }

  FuzzedDataProvider& input_;
  RefusingFileSystem system_;
  FileService files_{system_};
  std::map<File, Contents> contents_;
  std::map<int, Opened> open_;
};

std::uint16_t wordAt(const std::string& bytes, std::size_t offset) {
  const auto at = [&](std::size_t i) {
    return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : std::uint8_t{0};
  };
  return static_cast<std::uint16_t>(at(offset) | (at(offset + 1) << 8));
}

// Puts `text` over the bytes at `offset`, as much of it as fits before the
// file's end.
void overlay(std::string& bytes, std::size_t offset, std::string_view text) {
  if (bytes.size() <= offset) return;
  bytes.replace(offset, std::min(text.size(), bytes.size() - offset),
                text.substr(0, bytes.size() - offset));
}

// A file of any contents of up to 200 bytes, now and then with a map's
// headers in their places, or as much of them as fits before the file's
// end: what is no map is refused and left as it was; a map is changed in
// its terrain bytes alone, and never grows.
void checkTerrain(FuzzedDataProvider& input) {
  using namespace std::string_view_literals;
  std::string before = input.ConsumeRandomLengthString(200);
  if (input.ConsumeBool()) overlay(before, 0, "TYPE\x10\0\0\0WAR2 MAP"sv);
  if (input.ConsumeBool())
    overlay(before, 98, input.ConsumeBool() ? "ERA \x02\0\0\0"sv : "ERAX\x02\0\0\0"sv);
  if (input.ConsumeBool()) overlay(before, 108, "ERAX\x02\0\0\0"sv);
  const auto type = static_cast<TerrainType>(input.ConsumeIntegralInRange(0, 3));
  const std::string path = folder().write("terrain.pud", before);

  const bool map = before.size() >= 108 && before.compare(0, 16, "TYPE\x10\0\0\0WAR2 MAP"sv) == 0 &&
                   (before.compare(98, 4, "ERA ") == 0 || before.compare(98, 4, "ERAX") == 0) &&
                   wordAt(before, 102) == 2 && wordAt(before, 104) == 0;
  const bool expansion = map && before.size() >= 118 && before.compare(108, 4, "ERAX") == 0 &&
                         wordAt(before, 112) == 2 && wordAt(before, 114) == 0;

  RefusingFileSystem system;
  FileService files(system);
  files.OpenForUpdate(path, MapFile);
  OpenMap open(files);
  try {
    const TerrainChange change =
        changeMapTerrain(open, type, ChangeRules{.rewriteSame = true, .refuseUnknown = false});
    FUZZ_CHECK(map);
    FUZZ_CHECK(change.before.hasExpansionWord == expansion);
    FUZZ_CHECK(static_cast<std::uint16_t>(change.before.word) ==
               wordAt(before, expansion ? 116 : 106));
  } catch (const RunTimeFailure& failure) {
    FUZZ_CHECK(!map && failure.kind() == FailureKind::NotAMapFile);
  }
  files.Close(MapFile);
  const std::string after = readFile(path);

  FUZZ_CHECK(after.size() == before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (map && (i == 106 || (expansion && i == 116))) continue;
    FUZZ_CHECK(after[i] == before[i]);
  }
  if (!map) return;
  const auto code = static_cast<char>(type);
  FUZZ_CHECK(after[106] == (expansion && type == TerrainType::Swampland
                                ? static_cast<char>(TerrainType::Wasteland)
                                : code));
  if (expansion) FUZZ_CHECK(after[116] == code);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  if (input.ConsumeBool()) {
    Session(input).run();
  } else {
    std::filesystem::remove_all(folder().path());
    std::filesystem::create_directories(folder().path());
    checkTerrain(input);
  }
  return 0;
}
