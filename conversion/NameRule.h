// Which name a file is given: the one question about names the conversion
// asks, and the rule that answers it on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace conversion {

class NameRule {
 public:
  virtual ~NameRule() = default;

  // The name disk_name, a bare name as the file system holds it, is renamed
  // to; nothing when it keeps its name.
  virtual std::optional<std::string> NewName(std::string_view disk_name) const = 0;
};

// ConvertName on every name: a name's bytes in the system's ANSI code page are
// the DOS bytes the rule was made for.
class ByteRule final : public NameRule {
 public:
  std::optional<std::string> NewName(std::string_view disk_name) const override;
};

}  // namespace conversion
