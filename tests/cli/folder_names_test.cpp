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

// Windows lists a folder as dir does, without regard to case; Linux keeps
// byte order. Each entry keeps its own DOS name in either order.
TEST(FolderNames, KeepTheHostsOrderAndEachEntrysDosName) {
  const std::vector<std::string> names{"Yule Blot.pud", "castle.pud", "ambush.pud", "Castle.pud"};
  struct Case {
    PathForm form;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {PathForm::Windows, {"ambush.pud", "Castle.pud", "castle.pud", "Yule Blot.pud"}},
      {PathForm::Posix, {"Castle.pud", "Yule Blot.pud", "ambush.pud", "castle.pud"}},
  };
  const std::map<std::string, std::string> dosNames{{"Yule Blot.pud", "YULEBL~1.PUD"},
                                                    {"castle.pud", "CASTLE~1.PUD"},
                                                    {"ambush.pud", "AMBUSH.PUD"},
                                                    {"Castle.pud", "CASTLE.PUD"}};
  for (const Case& c : cases) {
    NamedFolder folder(SysError::None, 0, DirectoryListing{SysError::None, names, 0, {}}, c.form);
    std::vector<std::string> order;
    for (const NamedFolder::Listed& entry : folder.listed()) order.push_back(entry.name);
    EXPECT_EQ(order, c.order);
    for (const auto& [host, dos] : dosNames) {
      ASSERT_NE(folder.find(host), nullptr) << host;
      EXPECT_EQ(folder.find(host)->name, host);
      ASSERT_NE(folder.dosNameOf(host), nullptr) << host;
      EXPECT_EQ(*folder.dosNameOf(host), dos) << host;
    }
    EXPECT_EQ(folder.find("CASTLE.PUD"), nullptr);
  }
}

}  // namespace
}  // namespace pelmora
