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

namespace {

// The UTF-8 name of a DOS-layout one: 0x80..0xBF hold А..я, U+0410..U+044F.
std::string Utf8Name(const char* legacy) {
  std::string utf8;
  for (const char* byte = legacy; *byte != '\0'; ++byte) {
    const auto value = static_cast<unsigned char>(*byte);
    if (value < 0x80 || value > 0xBF) {
      utf8.push_back(*byte);
      continue;
    }
    const int code_point = 0x0410 + (value - 0x80);
    utf8.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    utf8.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
  return utf8;
}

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
    renameat2(folder, name.c_str(), folder, Utf8Name(name.c_str()).c_str(), RENAME_NOREPLACE);
  }
  const std::size_t left = Names(folder).size();
  close(folder);
  return left > 0 ? 0 : 1;
}
