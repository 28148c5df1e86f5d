// The Windows-1251 presentation of Linux names, and what a rename writes: any
// input, taken as an ANSI name and as a disk name, must round-trip, never
// produce a '/' or a NUL that was not there, and never put invalid UTF-8 on disk.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "AnsiCodePage.h"
#include "PosixFileSystem.h"

namespace {

using platform::IsValidUtf8;

const platform::AnsiCodePage& cp = platform::AnsiCodePage::Windows1251();

void Require(bool condition) {
  if (!condition) std::abort();
}

// A folder of one file, made once, that the rename check renames back and forth.
const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/zamblix-fuzz-XXXXXX";
    static std::string made = mkdtemp(pattern);
    close(open((made + "/file").c_str(), O_CREAT | O_WRONLY, 0644));
    std::atexit([] { std::filesystem::remove_all(made); });
    return made + "/";
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const bool has_slash_or_nul = input.find_first_of(std::string("/\0", 2)) != std::string::npos;

  // As a disk name: what the program sees of it.
  const std::string presented = cp.Present(input);
  if (!has_slash_or_nul)
    Require(presented.find_first_of(std::string("/\0", 2)) == std::string::npos);

  // As an ANSI name: its UTF-8 form is valid, and reads back as the same bytes.
  if (const auto utf8 = cp.ToUtf8(input)) {
    Require(IsValidUtf8(*utf8));
    Require(cp.Present(*utf8) == input);
    if (!has_slash_or_nul) Require(utf8->find_first_of(std::string("/\0", 2)) == std::string::npos);
  }

  // Renamed to it: whatever lands on disk is valid UTF-8, and the file is there.
  if (has_slash_or_nul || input.empty()) return 0;
  platform::PosixFileSystem files;
  const std::string& folder = Folder();
  if (files.Rename(folder + "file", folder + input)) {
    Require(files.NamesExistingFile(folder + input));
    Require(files.Rename(folder + input, folder + "file"));
  }
  DIR* dir = opendir(folder.c_str());
  int entries = 0;
  while (const dirent* entry = readdir(dir)) {
    Require(IsValidUtf8(entry->d_name));
    ++entries;
  }
  closedir(dir);
  Require(entries == 3);  // ".", ".." and the one file, under one name
  return 0;
}
