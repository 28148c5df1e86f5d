// An in-memory file system for the core's tests: entries in enumeration order,
// ASCII case-blind order, a record of every rename asked for, and renames
// that fail as a test says.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "FileSystem.h"

namespace conversion {

class FakeFileSystem final : public FileSystem {
 public:
  struct Entry {
    std::string path;
    std::uint32_t attributes = 0;
  };

  void AddFolder(std::string folder_text) { folders_.push_back(std::move(folder_text)); }
  void AddEntry(std::string path, std::uint32_t attributes = 0) {
    entries_.push_back({std::move(path), attributes});
  }

  Enumeration Enumerate(const std::string& pattern, const EntryVisitor& visit) override {
    patterns.push_back(pattern);
    const std::string folder = pattern.substr(0, pattern.size() - 3);
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) {
      return Enumeration::kNone;
    }
    for (const Entry& entry : entries_) {
      const std::string& path = entry.path;
      if (path.size() <= folder.size() || !path.starts_with(folder)) continue;
      const std::string name = path.substr(folder.size());
      if (name.find('/') == std::string::npos) visit(name, entry.attributes);
    }
    return Enumeration::kWhole;
  }

  bool NamesExistingFile(const std::string& path) override {
    const Entry* entry = Find(path);
    return entry != nullptr && (entry->attributes & kDirectory) == 0;
  }

  // Names with a '/' are not bare, nor those a test puts in not_bare.
  bool IsBareName(std::string_view name) override {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           std::find(not_bare.begin(), not_bare.end(), name) == not_bare.end();
  }

  conversion::RenameResult Rename(const std::string& from, const std::string& to) override {
    using conversion::RenameFailure;
    renames.emplace_back(from, to);
    for (const auto& [path, refusal] : refusals) {
      if (path == from) return refusal;
    }
    Entry* entry = Find(from);
    if (entry == nullptr) return {RenameFailure::kGone, {}};
    if (Find(to) != nullptr) return {RenameFailure::kTargetTaken, {}};
    entry->path = to;
    return {};
  }

  void AppendSortKey(std::string_view name, std::string& keys) override {
    for (const char c : name) {
      keys.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
  }

  // When quick_keys is set, every name without a '#' has a quick key: its
  // sort key with each byte's high bit set, the same order among themselves,
  // and after every sort key, so that a listing mixing the two shows it.
  bool AppendQuickSortKey(std::string_view name, std::string& keys) override {
    if (!quick_keys || name.find('#') != std::string_view::npos) return false;
    for (const char c : name) {
      keys.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c)) | 0x80));
    }
    return true;
  }

  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const Entry& entry : entries_) paths.push_back(entry.path);
    return paths;
  }

  std::vector<std::string> not_bare;
  bool quick_keys = false;
  // Renames of these paths fail as given, whatever the entries say.
  std::vector<std::pair<std::string, RenameResult>> refusals;
  std::vector<std::string> patterns;
  std::vector<std::pair<std::string, std::string>> renames;

 private:
  Entry* Find(const std::string& path) {
    for (Entry& entry : entries_) {
      if (entry.path == path) return &entry;
    }
    return nullptr;
  }

  std::vector<std::string> folders_;
  std::vector<Entry> entries_;
};

}  // namespace conversion
