// A real folder under the system's temporary directory, removed with its
// contents when the test ends, and small helpers to fill and read it.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace testing_support {

class TempFolder {
 public:
  TempFolder() : TempFolder(DefaultParent()) {}
  // A folder inside parent, a path with its trailing separator.
  explicit TempFolder(const std::string& parent) {
    std::string name = parent + "zamblix-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder as a folder text: its path with one trailing separator.
  std::string Text() const { return path_ + "/"; }
  std::string Path(const std::string& disk_name) const { return path_ + "/" + disk_name; }

  // Creates a file with the given on-disk name (raw bytes) and contents.
  void AddFile(const std::string& disk_name, const std::string& contents = "") const {
    std::ofstream out(Path(disk_name), std::ios::binary);
    if (!out) throw std::runtime_error("cannot create " + disk_name);
    out << contents;
  }

  // The on-disk names the folder holds, each with its inode.
  std::map<std::string, ino_t> NamesWithInodes() const { return NamesWithInodesIn(path_); }

  // The on-disk names any folder holds, each with its inode; empty when it
  // cannot be read.
  static std::map<std::string, ino_t> NamesWithInodesIn(const std::string& path) {
    std::map<std::string, ino_t> names;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.emplace(name, entry->d_ino);
    }
    closedir(dir);
    return names;
  }

 private:
  static std::string DefaultParent() {
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/";
  }

  std::string path_;
};

}  // namespace testing_support
