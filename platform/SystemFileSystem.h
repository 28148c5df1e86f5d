// The file system of the platform the program was built for, and the rule
// that names its files.
#pragma once

#include <memory>

#include "FileSystem.h"
#include "NameRule.h"

namespace platform {

std::unique_ptr<conversion::FileSystem> MakeSystemFileSystem();

// The rule that gives the names of that file system's files their new names.
const conversion::NameRule& SystemNameRule();

}  // namespace platform
