// Makes a tree of files under mixed names for the whole-tree benchmarks: 100
// folders of 100 folders each (10,100 in all), COUNT files spread over the
// 10,000 below; every other folder and file under a DOS-layout name, the rest
// modern UTF-8 names that stay.
// Usage: make_legacy_tree FOLDER COUNT (FOLDER must not exist yet)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.h"

namespace {

constexpr int kTopFolders = 100;
constexpr int kFoldersEach = 100;

// A folder's name: the DOS-layout word of a file's name without its
// extension, or a modern name.
std::string FolderName(int index) {
  if (index % 2 == 1) return "Папка " + std::to_string(index);
  const std::string legacy = bench::LegacyName(index);
  return legacy.substr(0, legacy.size() - 4);
}

// A file's name: a DOS-layout one, or a modern one.
std::string FileName(int index) {
  return index % 2 == 0 ? bench::LegacyName(index) : "Отчёт " + std::to_string(index) + ".txt";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER COUNT\n", argv[0]);
    return 2;
  }
  const int count = std::atoi(argv[2]);
  if (mkdir(argv[1], 0755) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  const int root = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int file_index = 0;
  for (int top = 0; top < kTopFolders; ++top) {
    const std::string top_name = FolderName(top);
    mkdirat(root, top_name.c_str(), 0755);
    const int top_fd = openat(root, top_name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int below = 0; below < kFoldersEach; ++below) {
      const int folder_index = top * kFoldersEach + below;
      const std::string name = FolderName(folder_index);
      mkdirat(top_fd, name.c_str(), 0755);
      const int fd = openat(top_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      // This folder's share of the files, so that the count comes out exact.
      const int until = static_cast<int>(static_cast<long long>(count) * (folder_index + 1) /
                                         (kTopFolders * kFoldersEach));
      for (; file_index < until; ++file_index) {
        close(openat(fd, FileName(file_index).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
      }
      close(fd);
    }
    close(top_fd);
  }
  close(root);
  return 0;
}
