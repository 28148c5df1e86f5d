// On Linux the system's file system is the POSIX one, whose names are bytes
// in no code page of their own: the disk-name rule reads them as words.
#include "SystemFileSystem.h"

#include "DiskNameRule.h"
#include "PosixFileSystem.h"

namespace platform {

std::unique_ptr<conversion::FileSystem> MakeSystemFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

const conversion::NameRule& SystemNameRule() {
  static const conversion::DiskNameRule rule;
  return rule;
}

}  // namespace platform
