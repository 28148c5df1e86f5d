// Which name a file is given: the one question about names the conversion
// asks, and the rule that answers it on Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace conversion {

// What a name says of the way its folder's names reached the disk.
enum class Evidence : std::uint8_t {
  kNone,     // nothing: plain ASCII reads the same every way
  kCertain,  // a legacy name of that way, sure alone
  kLikely,   // the reading won, but could be chance: it follows its folder
  kAgainst,  // a name of letters beyond ASCII that stays as it is
};

// What a rule makes of one name.
struct NameChoice {
  std::optional<std::string> new_name;  // for kCertain and kLikely only
  Evidence evidence = Evidence::kNone;
  // How a legacy name reached the disk, names of one way agreeing: sixteen
  // times its origin (NameOrigin), plus the code page it was read through.
  std::uint8_t way = 0;
  // A likely name's other words, had it reached the disk another way, which
  // its folder may settle instead (CP437 and CP850 read DOS bytes alike).
  std::optional<std::string> twin_name;
  std::uint8_t twin_way = 0;
  // A name that stays but is no text the system reads as its own (bytes that
  // are not UTF-8 on Linux): a legacy name the run says it left.
  bool unreadable = false;
  // The new name is raw Windows-1251's text, not a DOS reading.
  bool windows_text = false;

  static NameChoice Stays(Evidence evidence) {
    NameChoice choice;
    choice.evidence = evidence;
    return choice;
  }
  static NameChoice Renamed(std::string new_name, Evidence evidence, std::uint8_t way) {
    NameChoice choice;
    choice.new_name = std::move(new_name);
    choice.evidence = evidence;
    choice.way = way;
    return choice;
  }
};

class NameRule {
 public:
  virtual ~NameRule() = default;

  // The name disk_name, a bare name as the file system holds it, is renamed
  // to when judged alone; nothing when it keeps its name.
  virtual std::optional<std::string> NewName(std::string_view disk_name) const = 0;

  // What the rule weighed for disk_name and why it chose as it did, as lines
  // for a person; empty for a rule with nothing to weigh.
  virtual std::string Explain(std::string_view) const { return {}; }

  // The same, with what it says of its folder and how sure it is: a rule that
  // knows no doubt finds every new name certain.
  virtual NameChoice Choose(std::string_view disk_name) const {
    std::optional<std::string> new_name = NewName(disk_name);
    if (!new_name) return {};
    return NameChoice::Renamed(std::move(*new_name), Evidence::kCertain, 0);
  }
};

// ConvertName on every name: a name's bytes in the system's ANSI code page are
// the DOS bytes the rule was made for.
class ByteRule final : public NameRule {
 public:
  std::optional<std::string> NewName(std::string_view disk_name) const override;
};

}  // namespace conversion
