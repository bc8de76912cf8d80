#include "cli/folder_names.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/fake_platform.hpp"

namespace pelmora {
namespace {

// Folders by the path they are listed by, each asked for noted.
class NotedFolders : public testing::UnusedFileSystem {
 public:
  explicit NotedFolders(std::map<std::string, std::vector<std::string>> folders)
      : folders_(std::move(folders)) {}

  DirectoryListing listDirectory(const std::string& path) override {
    asked.push_back(path);
    const auto found = folders_.find(path);
    if (found == folders_.end()) return DirectoryListing{SysError::PathNotFound, {}, 3, {}};
    return DirectoryListing{SysError::None, found->second, 0, {}};
  }

  std::vector<std::string> asked;

 private:
  std::map<std::string, std::vector<std::string>> folders_;
};

// A drive's root and the drive's current folder are two folders: the one
// whose maps are opened is the one listed.
TEST(FolderNames, ListEachFolderByItsRootAsWritten) {
  struct Case {
    PathForm form;
    std::vector<std::string> asked;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {PathForm::Windows, {"C:/", "C:/.", "C://", "C:", "C:.", "C:./"}, {"C:/", "C://", "C:"}},
      {PathForm::Windows, {"C:Maps", "C:./Maps/", "C:/Maps"}, {"C:Maps", "C:/Maps"}},
      {PathForm::Windows, {"//?/C:/", "//?/C:/./", "//?/C:/Maps/"}, {"//?/C:/", "//?/C:/Maps"}},
      {PathForm::Windows,
       {"//server/share/", "//server/share/Maps"},
       {"//server/share/", "//server/share/Maps"}},
      {PathForm::Posix, {"C:/", "C:", "//x", "/x/", "", "./"}, {"C:", "/x", "."}},
  };
  for (const Case& c : cases) {
    NotedFolders files{{}};
    FolderNames folders(files, c.form);
    for (const std::string& folder : c.asked) folders.of(folder);
    EXPECT_EQ(files.asked, c.listed);
  }
}

}  // namespace
}  // namespace pelmora
