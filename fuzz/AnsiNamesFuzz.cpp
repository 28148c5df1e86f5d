// Linux names on any bytes: what they are shown as, the new name the disk-name
// rule gives them, and a rename on disk. A UTF-8 name is shown as itself, and
// renamed only as a reading of DOS bytes; a Windows name keeps its text; a new
// name is valid UTF-8, never gains a '/' or a NUL, and is never renamed again;
// the folder always keeps its one file.
#include <dirent.h>
#include <fcntl.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "AnsiCodePage.h"
#include "DiskNameRule.h"
#include "PosixFileSystem.h"

namespace {

using platform::IsValidUtf8;
using platform::ShowName;

const platform::AnsiCodePage& cp = platform::AnsiCodePage::Windows1251();

void Require(bool condition) {
  if (!condition) std::abort();
}

bool HasSlashOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos;
}

std::string Utf8Of(const std::u16string& text) {
  std::string utf8(text.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &length, text.data(),
              static_cast<int32_t>(text.size()), &status);
  Require(U_SUCCESS(status));
  utf8.resize(length);
  return utf8;
}

// An empty folder, made once, in which each input is made a file and renamed.
const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/zamblix-fuzz-XXXXXX";
    static std::string made = mkdtemp(pattern);
    std::atexit([] { std::filesystem::remove_all(made); });
    return made + "/";
  }();
  return folder;
}

// The one name the folder holds; empty when it holds none or more than one.
std::string OnlyName(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  std::string only;
  int entries = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    only = name;
    ++entries;
  }
  closedir(dir);
  return entries == 1 ? only : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const bool utf8_name = IsValidUtf8(input);

  std::u16string shown;
  ShowName(input, shown);
  if (utf8_name) Require(Utf8Of(shown) == input);

  if (const auto utf8 = cp.ToUtf8(input)) {
    Require(IsValidUtf8(*utf8));
    if (!HasSlashOrNul(input)) Require(!HasSlashOrNul(*utf8));
    std::u16string shown_after;
    ShowName(*utf8, shown_after);
    if (!utf8_name) Require(shown_after == shown);
  }

  const conversion::NameVerdict verdict = conversion::JudgeName(input);
  // Alone, only a certain verdict renames; a likely one may where its folder
  // settles it, and must hold to the same rules.
  Require(conversion::DiskNameRule().NewName(input).has_value() ==
          (verdict.origin != conversion::NameOrigin::kNone && verdict.certain));
  std::optional<std::string> renamed_name;
  if (verdict.origin != conversion::NameOrigin::kNone) renamed_name = verdict.new_name;
  // A UTF-8 name changes only as a reading of DOS bytes.
  if (utf8_name && renamed_name) {
    Require(verdict.origin == conversion::NameOrigin::kDosRead ||
            verdict.origin == conversion::NameOrigin::kDosRussianRead);
  }
  if (renamed_name) {
    Require(IsValidUtf8(*renamed_name) && *renamed_name != input);
    if (!HasSlashOrNul(input)) Require(!HasSlashOrNul(*renamed_name));
    Require(!conversion::DiskNameRule().NewName(*renamed_name));
    // A Windows name keeps the text it was shown as.
    if (verdict.origin == conversion::NameOrigin::kWindows) {
      std::u16string shown_after;
      ShowName(*renamed_name, shown_after);
      Require(shown_after == shown);
    }
  }

  // As a file on disk, converted by the rule the run applies.
  if (HasSlashOrNul(input) || input.empty() || input == "." || input == ".." || size > 255) {
    return 0;
  }
  const std::string& folder = Folder();
  const int file = open((folder + input).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
  Require(file >= 0);
  close(file);
  platform::PosixFileSystem files;
  const bool renamed =
      renamed_name && renamed_name->size() <= 255 && files.Rename(folder + input, folder + *renamed_name);
  const std::string now = OnlyName(folder);
  Require(!now.empty());
  Require(renamed != (now == input));
  if (renamed) Require(now == *renamed_name);
  Require(unlink((folder + now).c_str()) == 0);
  return 0;
}
