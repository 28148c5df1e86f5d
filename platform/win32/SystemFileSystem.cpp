// On Windows the system's file system, in the ANSI code page's bytes.
#include "SystemFileSystem.h"

#include "Win32FileSystem.h"

namespace platform {

std::unique_ptr<conversion::FileSystem> MakeSystemFileSystem() {
  return std::make_unique<Win32FileSystem>();
}

const conversion::NameRule& SystemNameRule() {
  static const conversion::ByteRule rule;
  return rule;
}

}  // namespace platform
