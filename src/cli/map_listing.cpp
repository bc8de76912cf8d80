#include "cli/map_listing.hpp"

#include "cli/host_file.hpp"
#include "cli/map_walk.hpp"
#include "cli/path_failure.hpp"
#include "mapfile/code_page_text.hpp"
#include "mapformat/map_layout.hpp"

namespace pelmora {

namespace {

// The widest DOS name (8.3) and the widest terrain ("Swampland").
constexpr std::size_t DosNameWidth = 12;
constexpr std::size_t TerrainWidth = 9;

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

class Lister {
 public:
  Lister(FileSystem& files, TextOutput& out, TextOutput& err, const ListingOptions& options)
      : files_(files),
        out_(out),
        style_(options.style),
        walk_(files, err, options.recursive, options.style) {}

  bool list(const std::vector<std::string>& paths) {
    return walk_.walk(paths, [&](const WalkedPath& walked) { listOne(walked); });
  }

 private:
  // Only ever opened for reading. A file that is no map is a failure, as it
  // is to a change: the listing says what --terrain would take.
  void listOne(const WalkedPath& walked) {
    HostFile file(files_, walked.path, Access::ReadOnly);
    const MapHead head = file.readHead();
    file.close();
    if (!isMap(head)) throw PathFailure(NotAMapFile);
    const std::string dosName = walk_.dosNameOf(walked);
    printLine(dosName, terrainName(terrainWordsOf(head).word), walked.path);
  }

  // The DOS name is spelled in code page 437; the terminal shows the host's
  // spelling of it, which is what the dialogue's prompt takes.
  void printLine(const std::string& dosName, std::string_view terrain, const std::string& path) {
    out_ << cp437ToUtf8(padded(dosName, DosNameWidth)) << "  "
         << padded(std::string(terrain), TerrainWidth) << "  " << style_.name(path) << style_.end();
  }

  FileSystem& files_;
  TextOutput& out_;
  RecordStyle style_;
  MapWalk walk_;
};

}  // namespace

bool listMaps(const std::vector<std::string>& paths, FileSystem& files, TextOutput& out,
              TextOutput& err, const ListingOptions& options) {
  return Lister(files, out, err, options).list(paths);
}

}  // namespace pelmora
