// On Windows the system's file system is its ANSI interface.
#include "SystemFileSystem.h"

#include "Win32FileSystem.h"

namespace platform {

std::unique_ptr<conversion::FileSystem> MakeSystemFileSystem() {
  return std::make_unique<Win32FileSystem>();
}

}  // namespace platform
