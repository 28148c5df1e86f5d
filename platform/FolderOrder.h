// The folders a folder holds, as both file systems list them for a picker:
// folders only, in the order of their sort keys.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FileSystem.h"

namespace platform {

// The folders among the entries read visits, "." and ".." left out, hidden
// ones only when with_hidden; ordered by file_system's sort keys.
std::vector<std::string> FoldersInOrder(
    conversion::FileSystem& file_system, bool with_hidden,
    const std::function<void(const conversion::FileSystem::EntryVisitor&)>& read);

}  // namespace platform
