// The kinds of names a Linux folder holds, told apart by their own characters,
// and the name each kind is renamed to. A DOS name reaches Linux as its raw
// bytes or as one of three readings of them: the Windows-1251 one that Windows
// wrote to its disks, and the CP866 and CP437 ones that Linux archivers and FAT
// disks make, depending on how they were told to read DOS names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class NameKind {
  kOwn,            // UTF-8 in the system's own encoding: never renamed
  kWindows,        // raw Windows-1251 bytes holding a letter А-я: already in the Windows layout
  kDos,            // raw DOS bytes: no letter А-я, some byte 0x80-0xBF
  kDosAsWindows,   // DOS bytes as Windows wrote them: their Windows-1251 reading in UTF-8
  kDosAsRussian,   // DOS bytes read through CP866, with a box-drawing sign where р-я were
  kDosAsArchiver,  // DOS bytes read through CP437, as archivers and FAT short names are
};

struct NameReading {
  NameKind kind;
  std::string bytes;  // the 8-bit name it stands for; empty for a name of the system's own
};

// What disk_name is: the first of the kinds above that its characters fit.
NameReading ReadName(std::string_view disk_name);

// The name disk_name is renamed to, valid UTF-8: the Windows-1251 reading of a
// DOS name's bytes after the rule, or of a Windows name's bytes as they are.
// Nothing when the name stays: the system's own, or a byte without a reading.
std::optional<std::string> RenamedName(std::string_view disk_name);

}  // namespace platform
