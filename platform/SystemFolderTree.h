// The whole-tree view of the file system of the platform the program was built for.
#pragma once

#include <memory>

#include "FolderTree.h"

namespace platform {

std::unique_ptr<conversion::FolderTree> MakeSystemFolderTree();

}  // namespace platform
