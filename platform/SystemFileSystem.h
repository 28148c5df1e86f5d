// The file system of the platform the program was built for.
#pragma once

#include <memory>

#include "FileSystem.h"

namespace platform {

std::unique_ptr<conversion::FileSystem> MakeSystemFileSystem();

}  // namespace platform
