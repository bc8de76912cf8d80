#pragma once

#include <filesystem>
#include <string>

namespace pelmora::testing {

// A fresh folder under the system's temporary folder, removed with
// everything in it when the test ends.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // Writes a file of `bytes` and returns its path.
  std::string write(const std::string& name, const std::string& bytes) const;
  // Copies one of the real maps in, under its own name or `as`, writable,
  // and returns its path.
  std::string copyMap(const std::string& name, const std::string& as = {}) const;

 private:
  std::filesystem::path path_;
};

std::string readFile(const std::string& path);

}  // namespace pelmora::testing
