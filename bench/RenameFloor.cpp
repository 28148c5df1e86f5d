// The least a program can do to convert a folder of legacy names: read the
// folder, look each file up and rename it without replacing, read the folder
// again. What the whole program is measured against.
// Usage: rename_floor FOLDER
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DosNames.h"

namespace {

std::vector<std::string> Names(int folder) {
  std::vector<std::string> names;
  DIR* dir = fdopendir(dup(folder));
  if (dir == nullptr) return names;
  rewinddir(dir);  // the duplicate shares its offset with the folder's last reading
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  closedir(dir);
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const int folder = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return 1;
  for (const std::string& name : Names(folder)) {
    struct stat own;
    if (fstatat(folder, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(own.st_mode)) {
      continue;
    }
    renameat2(folder, name.c_str(), folder, bench::Utf8OfDosName(name).c_str(), RENAME_NOREPLACE);
  }
  const std::size_t left = Names(folder).size();
  close(folder);
  return left > 0 ? 0 : 1;
}
