// On Linux the system's file system is the POSIX one, read through Windows-1251.
#include "SystemFileSystem.h"

#include "PosixFileSystem.h"

namespace platform {

std::unique_ptr<conversion::FileSystem> MakeSystemFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

}  // namespace platform
