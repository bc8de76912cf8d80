#include "cli/map_listing.hpp"

#include <algorithm>
#include <optional>

#include "cli/folder_names.hpp"
#include "cli/host_file.hpp"
#include "cli/path_failure.hpp"
#include "mapfile/code_page_text.hpp"
#include "mapfile/dos_names.hpp"
#include "mapformat/map_layout.hpp"

namespace pelmora {

namespace {

// The widest DOS name (8.3) and the widest terrain column ("not a map").
constexpr std::size_t DosNameWidth = 12;
constexpr std::size_t TerrainWidth = 9;
constexpr std::string_view NotAMap = "not a map";
// Stands for a DOS name that cannot be told; no DOS name holds a '?'.
constexpr std::string_view UnknownDosName = "?";

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool namedAsMap(const std::string& name) {
  constexpr std::string_view Extension = ".pud";
  if (name.size() < Extension.size()) return false;
  return std::equal(Extension.begin(), Extension.end(), name.end() - Extension.size(),
                    [](char e, char c) { return e == lowerAscii(c); });
}

// The parent folder and the entry's own name; "." stands for a name alone.
std::pair<std::string, std::string> splitPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

class Lister {
 public:
  Lister(FileSystem& files, TextOutput& out, TextOutput& err, RecordStyle style)
      : files_(files), out_(out), err_(err), style_(style), named_(files) {}

  bool list(const std::vector<std::string>& paths) {
    if (paths.empty()) {
      guarded(".", [&] { listFolder(".", std::nullopt); });
    }
    for (const std::string& path : paths) {
      guarded(path, [&] { listPath(path); });
    }
    return allRead_;
  }

 private:
  template <typename Work>
  void guarded(const std::string& path, Work work) {
    try {
      work();
    } catch (const PathFailure& failure) {
      reportFailure(err_, style_.spelled(path), failure);
      allRead_ = false;
    }
  }

  void listPath(const std::string& path) {
    const EntryStatus status = files_.status(path);
    if (status.error != SysError::None) throw refusal(files_, status.error, status.code);
    if (status.kind == EntryKind::Directory) return listFolder(path, path);
    const auto [folder, name] = splitPath(path);
    printLine(dosNameIn(folder, name), terrainOf(path, status.kind == EntryKind::Regular), path);
  }

  // `given` is the folder as the user wrote it, which prefixes each path;
  // the working folder listed for no path at all prefixes nothing.
  void listFolder(const std::string& folder, const std::optional<std::string>& given) {
    for (const DosNamedEntry& entry : namesIn(folder)) {
      if (!namedAsMap(entry.hostName)) continue;
      const std::string path = given ? joined(*given, entry.hostName) : entry.hostName;
      guarded(path, [&] {
        const EntryStatus status = files_.status(path);
        // A link that leads nowhere is no file of the folder to list.
        if (status.error == SysError::FileNotFound || status.error == SysError::PathNotFound) {
          return;
        }
        if (status.error != SysError::None) throw refusal(files_, status.error, status.code);
        if (status.kind != EntryKind::Regular) return;
        printLine(entry.dosName, terrainOf(path, true), path);
      });
    }
  }

  std::string_view terrainOf(const std::string& path, bool regular) {
    if (!regular) return NotAMap;
    HostFile file(files_, path, Access::ReadOnly);
    const MapHead head = file.readHead();
    file.close();
    return isMap(head) ? terrainName(terrainWordsOf(head).word) : NotAMap;
  }

  // Aliases depend on every entry of the folder, so the whole folder is
  // named, once for all the paths that lead into it.
  const std::vector<DosNamedEntry>& namesIn(const std::string& folder) {
    const NamedFolder& named = named_.of(folder);
    if (named.error() != SysError::None) throw refusal(files_, named.error(), named.code());
    return named.entries();
  }

  std::string dosNameIn(const std::string& folder, const std::string& name) {
    const NamedFolder& named = named_.of(folder);
    if (const std::string* dosName = named.dosNameOf(name)) return *dosName;
    return unseenDosName(folder, name);
  }

  // In a folder that may be entered but not listed, an alias depends on the
  // entries that cannot be seen, and a guess would name some other file. A
  // name that is its own 8.3 form keeps it, unless a twin spelled in capitals
  // (which the dialogue finds first) holds it.
  std::string unseenDosName(const std::string& folder, const std::string& name) {
    const std::optional<std::string> own = ownDosName(name);
    if (!own) return std::string(UnknownDosName);
    const std::string spelled = cp437ToUtf8(*own);
    if (spelled != name && files_.entryExists(joined(folder, spelled))) {
      return std::string(UnknownDosName);
    }
    return *own;
  }

  // The DOS name is spelled in code page 437; the terminal shows the host's
  // spelling of it, which is what the dialogue's prompt takes.
  void printLine(const std::string& dosName, std::string_view terrain, const std::string& path) {
    out_ << cp437ToUtf8(padded(dosName, DosNameWidth)) << "  "
         << padded(std::string(terrain), TerrainWidth) << "  " << style_.name(path) << style_.end();
  }

  FileSystem& files_;
  TextOutput& out_;
  TextOutput& err_;
  RecordStyle style_;
  FolderNames named_;
  bool allRead_ = true;
};

}  // namespace

bool listMaps(const std::vector<std::string>& paths, FileSystem& files, TextOutput& out,
              TextOutput& err, RecordStyle style) {
  return Lister(files, out, err, style).list(paths);
}

}  // namespace pelmora
