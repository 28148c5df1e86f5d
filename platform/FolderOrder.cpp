// FoldersInOrder: keep the folders, key them, sort once.
#include "FolderOrder.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

namespace platform {

// Gathers entries through a visitor given to read, pairs each kept name with its sort key, sorts
// the pairs and returns the names alone. Each key is built once, not at every comparison.
std::vector<std::string> FoldersInOrder(
    conversion::FileSystem& file_system, bool with_hidden,
    const std::function<void(const conversion::FileSystem::EntryVisitor&)>& read) {
  using conversion::Attribute;
  std::vector<std::pair<std::string, std::string>> keyed;  // sort key, name
  read([&](std::string_view name, std::uint32_t attributes) {
    if ((attributes & Attribute::kDirectory) == 0 || name == "." || name == "..") return;
    if ((attributes & Attribute::kHidden) != 0 && !with_hidden) return;
    std::string key;
    file_system.AppendSortKey(name, key);
    keyed.emplace_back(std::move(key), name);
  });
  // Pairs compare by key, then by name, so folders with equal keys still come out in a fixed
  // order.
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> folders;
  folders.reserve(keyed.size());
  for (auto& [key, name] : keyed) folders.push_back(std::move(name));
  return folders;
}

}  // namespace platform
