// The DOS name that the listing shows for a map and the map that the
// dialogue opens for that name, worked out side by side on one folder:
// whatever the folder holds, and whether or not it can be listed, a name
// shown opens its own map, and a name that would not is shown as "?".

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/map_listing.hpp"
#include "mapfile/dos_names.hpp"
#include "mapfile/open_target.hpp"
#include "platform/linux/posix_file_system.hpp"
#include "support/string_output.hpp"
#include "support/temp_folder.hpp"

namespace pelmora {
namespace {

using testing::StringOutput;

// The real file system, working in `current`, where the folders in
// `refused` may be entered but not listed, as a folder of mode 711 is to
// all but its owner (and to its owner too, here, whoever runs the test).
class FolderFiles : public PosixFileSystem {
 public:
  DirectoryListing listDirectory(const std::string& path) override {
    if (refused.count(path) != 0) return DirectoryListing{SysError::AccessDenied, {}, 13, {}};
    return PosixFileSystem::listDirectory(path);
  }
  HostDrives drives() override { return HostDrives{'C', {HostDrive{'C', "/", current}}}; }

  std::set<std::string> refused;
  std::string current;
};

struct Case {
  std::vector<std::string> onDisk;  // the maps of the folder
  std::string listed;               // the one named to the listing
  bool listable;
  std::string shown;  // the DOS name that the listing shows for it
};

const std::vector<Case> Cases = {
    // Only a name that is already its own DOS name is found where the
    // folder cannot be listed: the dialogue finds an entry there by the
    // spelling its typed name resolves to, and by nothing else.
    {{"MAP.PUD"}, "MAP.PUD", false, "MAP.PUD"},
    {{"map.pud"}, "map.pud", false, "?"},
    {{"Other.Pud"}, "Other.Pud", false, "?"},
    {{"Castle 1 on 1.pud"}, "Castle 1 on 1.pud", false, "?"},
    {{"MAP.PUD", "map.pud"}, "MAP.PUD", false, "MAP.PUD"},
    {{"MAP.PUD", "map.pud"}, "map.pud", false, "?"},
    {{"ICE.PUD", "Map.pud"}, "ICE.PUD", false, "ICE.PUD"},
    // A folder that is listed gives every entry a DOS name of its own.
    {{"map.pud"}, "map.pud", true, "MAP.PUD"},
    {{"Other.Pud"}, "Other.Pud", true, "OTHER.PUD"},
    {{"Castle 1 on 1.pud"}, "Castle 1 on 1.pud", true, "CASTLE~1.PUD"},
    {{"MAP.PUD", "map.pud"}, "map.pud", true, "MAP~1.PUD"},
    {{"Map.pud", "map.PUD"}, "Map.pud", true, "MAP.PUD"},
    {{"Map.pud", "map.PUD"}, "map.PUD", true, "MAP~1.PUD"},
};

// The DOS name at the head of the listing's one line.
std::string dosNameListed(const std::string& line) {
  return line.substr(0, line.find(' '));
}

TEST(ListedNames, OpenTheirOwnMapInTheDialogueOrAreUnknown) {
  testing::TempFolder top;
  for (std::size_t i = 0; i < Cases.size(); ++i) {
    const Case& c = Cases[i];
    const std::string folder = top.file("case" + std::to_string(i));
    std::filesystem::create_directory(folder);
    for (const std::string& name : c.onDisk) top.copyMap("farscape.pud", folder + "/" + name);
    FolderFiles files;
    if (!c.listable) files.refused.insert(folder);
    files.current = folder;
    const std::string path = folder + "/" + c.listed;
    const std::string where =
        c.listed + (c.listable ? " listed" : " unlisted") + ", case " + std::to_string(i);

    StringOutput out;
    StringOutput err;
    ASSERT_TRUE(listMaps({path}, files, out, err)) << where << ": " << err.str();
    const std::string shown = dosNameListed(out.str());
    EXPECT_EQ(shown, c.shown) << where;
    if (shown != "?") {
      // Typed at the dialogue in that folder, the name opens the map that
      // it was shown for.
      EXPECT_EQ(resolveOpenTarget(shown, files).hostPath, path) << where;
    } else if (const std::optional<std::string> own = ownDosName(c.listed)) {
      // And "?" stands only where the name's own 8.3 form, typed, would
      // open some other file or none.
      EXPECT_NE(resolveOpenTarget(*own, files).hostPath, path) << where;
    }
  }
}

}  // namespace
}  // namespace pelmora
