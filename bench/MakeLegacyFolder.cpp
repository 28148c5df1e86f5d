// Empties a folder (making it, and its parents, if need be) and fills it with
// files under legacy DOS-layout names, so that each timed run starts alike.
// Usage: make_legacy_folder FOLDER COUNT
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER COUNT\n", argv[0]);
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  const int folder = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return 1;
  std::vector<std::string> old_names;
  DIR* dir = fdopendir(dup(folder));
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") old_names.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : old_names) unlinkat(folder, name.c_str(), 0);

  bench::AddLegacyFiles(folder, std::atoi(argv[2]));
  close(folder);
  return 0;
}
