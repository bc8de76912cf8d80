/*
 * Keeps a temporary directory on disk for the life of one object: the constructor creates it,
 * write and read work on files under it by name, and the destructor removes the tree.
 */
#include "e2e/temp_dir.hpp"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pelmora::e2e {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pelmora_e2e_XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself, so afterwards pattern holds the real name.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
  }
  // Canonical, so that it compares equal to what a child's getcwd reports.
  path_ = std::filesystem::canonical(pattern);
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(std::string_view name, std::string_view contents) const {
  std::filesystem::path file = path_ / name;
  std::ofstream out(file, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  // Catches a failed open as well, since writing to a failed stream leaves it failed.
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file;
}

std::string TempDir::read(std::string_view name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + (path_ / name).string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace pelmora::e2e
