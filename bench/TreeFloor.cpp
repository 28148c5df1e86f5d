// The least a program can do to convert a tree of legacy names: read each
// folder once, rename each legacy file without replacing, then the folder
// itself after its contents, all relative to open folders. What
// zamblix-convert --apply -r is measured against.
// Usage: tree_floor FOLDER
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DosNames.h"

namespace {

// A legacy name here is one that is no UTF-8: the benchmark tree's DOS names.
bool IsUtf8(const std::string& name) {
  for (std::size_t i = 0; i < name.size();) {
    const auto lead = static_cast<unsigned char>(name[i]);
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC2 ? 2
                                              : 0;
    if (length == 0 || i + length > name.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

std::size_t renamed = 0;

void Convert(int folder) {
  struct Entry {
    std::string name;
    bool is_folder;
  };
  std::vector<Entry> entries;
  DIR* dir = fdopendir(folder);
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    entries.push_back({entry->d_name, entry->d_type == DT_DIR});
  }
  for (const Entry& entry : entries) {
    if (entry.is_folder) {
      const int below =
          openat(folder, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (below >= 0) Convert(below);
    }
    if (!IsUtf8(entry.name) &&
        renameat2(folder, entry.name.c_str(), folder, bench::Utf8OfDosName(entry.name).c_str(),
                  RENAME_NOREPLACE) == 0) {
      ++renamed;
    }
  }
  closedir(dir);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const int root = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return 1;
  Convert(root);
  std::printf("%zu renamed\n", renamed);
  return 0;
}
