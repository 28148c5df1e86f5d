// A naming rule for tests of what happens around a rename, not of which name
// is chosen: every name that is not UTF-8 becomes the Windows-1251 reading of
// the byte rule's result, in UTF-8, so that a single DOS letter such as 0x80
// is a file to convert.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "CodePages.h"
#include "NameMapping.h"
#include "NameRule.h"

namespace testing_support {

class LegacyLetterRule final : public conversion::NameRule {
 public:
  std::optional<std::string> NewName(std::string_view disk_name) const override {
    if (conversion::IsValidUtf8(disk_name)) return std::nullopt;
    return conversion::EncodeUtf8(conversion::ReadThrough(conversion::ConvertName(disk_name),
                                                          conversion::CodePage::kWindows1251));
  }
};

}  // namespace testing_support
