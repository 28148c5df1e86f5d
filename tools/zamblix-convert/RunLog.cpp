// RunLog and ReadLog. A log line is "OLD<TAB>NEW", each path's text escaped
// (EscapedText), then "<TAB>DEVICE:NUMBER[:BIRTH]" where the file system
// keeps which entry it is; "@LINK<TAB>OLD<TAB>NEW" gives a symbolic link's
// old and new text; a line with '!' before either takes back the last such
// line (a full path never starts with '!' or '@'); lines starting with '#'
// say what the file is.
#include "RunLog.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <string_view>

#include "EscapedText.h"
#include "Terminal.h"

namespace convert_tool {

namespace {

// What the file is, its first line. Where a backslash separates folders it
// is doubled only where one alone would start an escape.
std::string Header(Backslash backslash) {
  return std::string("# zamblix-convert: renames done, one a line: old path, a tab, new path;"
                     " \\xNN is the byte NN, \\\\ a backslash") +
         (backslash == Backslash::kSeparator ? " where one alone would start \\xNN" : "") +
         "; a line starting with '@' is a symbolic link, a tab, its old text, a tab, its new"
         " text; a line starting with '!' was not done. Undo with: zamblix-convert --apply"
         " --undo FILE\n";
}

// The bytes of one path of a log line; nothing when it is no escaped path.
std::optional<std::string> PathOf(std::string_view escaped, Backslash backslash) {
  const std::optional<std::string> text = Unescaped(escaped, backslash);
  if (!text || text->empty()) return std::nullopt;
  return platform::NameBytes(*text);
}

// A log line: mark, then from and to, escaped, between them a tab.
std::string Line(const char* mark, const std::string& from, const std::string& to,
                 Backslash backslash, const std::optional<conversion::EntryIdentity>& identity) {
  std::string line = mark;
  line += Escaped(platform::NameText(from), backslash);
  line += '\t';
  line += Escaped(platform::NameText(to), backslash);
  if (identity) {
    line += '\t' + std::to_string(identity->device) + ':' + std::to_string(identity->inode);
    if (identity->birth != 0) line += ':' + std::to_string(identity->birth);
  }
  line += '\n';
  return line;
}

// A link's log line: mark, '@' and the link's path, then a tab and its old
// and new text as Line writes paths.
std::string RelinkLine(const char* mark, const std::string& path, const std::string& from,
                       const std::string& to, Backslash backslash) {
  return mark + ("@" + Escaped(platform::NameText(path), backslash)) +
         Line("\t", from, to, backslash, std::nullopt);
}

// The identity "DEVICE:NUMBER" or "DEVICE:NUMBER:BIRTH" gives; nothing when
// it gives none.
std::optional<conversion::EntryIdentity> IdentityOf(std::string_view text) {
  conversion::EntryIdentity identity;
  const char* const end = text.data() + text.size();
  const auto [colon, device_error] = std::from_chars(text.data(), end, identity.device);
  if (device_error != std::errc() || colon == end || *colon != ':') return std::nullopt;
  const auto [rest, inode_error] = std::from_chars(colon + 1, end, identity.inode);
  if (inode_error != std::errc()) return std::nullopt;
  if (rest == end) return identity;
  if (*rest != ':') return std::nullopt;
  const auto [birth_end, birth_error] = std::from_chars(rest + 1, end, identity.birth);
  if (birth_error != std::errc() || birth_end != end) return std::nullopt;
  return identity;
}

}  // namespace

RunLog::Opened RunLog::Open(const std::string& path, Backslash backslash) {
  backslash_ = backslash;
  // Read from the start, written at the end: an earlier log starts with
  // what every log starts with, and a file that does not is no log.
  // A pipe, a terminal or a device (--log /dev/stdout) holds no earlier log,
  // and is written to as it is, never read or synced.
  // One that cannot be read (a pipe's write end) is opened to write alone.
  file_ = platform::OpenFile(path, "a+b");
  const bool readable = file_ != nullptr;
  if (!readable) file_ = platform::OpenFile(path, "ab");
  if (file_ == nullptr) return Opened::kCannotWrite;
  on_disk_ = platform::IsDiskFile(file_);
  constexpr std::string_view kLogStart = "# zamblix-convert: ";
  char start[kLogStart.size()];
  std::size_t read = 0;
  if (on_disk_ && readable) {
    std::rewind(file_);
    read = std::fread(start, 1, sizeof start, file_);
    if (std::ferror(file_) != 0) return Opened::kCannotWrite;
  } else if (on_disk_ && (std::fseek(file_, 0, SEEK_END) != 0 || std::ftell(file_) != 0)) {
    return Opened::kNotALog;  // a file that holds something it cannot be read to check
  }
  if (read > 0 && std::string_view(start, read) != kLogStart) return Opened::kNotALog;
  const bool written = (!on_disk_ || std::fseek(file_, 0, SEEK_END) == 0) &&
                       std::fputs(Header(backslash).c_str(), file_) >= 0 && std::fflush(file_) == 0;
  return written ? Opened::kOpen : Opened::kCannotWrite;
}

bool RunLog::Sync() { return on_disk_ ? platform::SyncFile(file_) : std::fflush(file_) == 0; }

RunLog::~RunLog() {
  if (file_ != nullptr) std::fclose(file_);
}

bool RunLog::Write(const std::string& from, const std::string& to,
                   const std::optional<conversion::EntryIdentity>& identity) {
  return WriteLine(Line("", from, to, backslash_, identity));
}

bool RunLog::WriteNotDone(const std::string& from, const std::string& to) {
  return WriteLine(Line("!", from, to, backslash_, std::nullopt));
}

bool RunLog::WriteRelink(const std::string& path, const std::string& from,
                         const std::string& to) {
  return WriteLine(RelinkLine("", path, from, to, backslash_));
}

bool RunLog::WriteRelinkNotDone(const std::string& path, const std::string& from,
                                const std::string& to) {
  return WriteLine(RelinkLine("!", path, from, to, backslash_));
}

bool RunLog::WriteLine(const std::string& line) {
  return std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0;
}

LoggedRenames ReadLog(const std::string& path, Backslash backslash) {
  LoggedRenames logged;
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) {
    logged.error = "cannot be read";
    return logged;
  }
  std::string contents;
  char buffer[64 * 1024];
  while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, file)) {
    contents.append(buffer, read);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    logged.error = "cannot be read";
    return logged;
  }
  std::size_t line_number = 0;
  for (std::size_t start = 0; start < contents.size();) {
    std::size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    std::string_view line(contents.data() + start, end - start);
    start = end + 1;
    ++line_number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.starts_with('#')) continue;
    const bool not_done = line.starts_with('!');
    if (not_done) line.remove_prefix(1);
    // A link's line: its path, then its texts as a rename's paths, with no identity.
    const bool link_line = line.starts_with('@');
    std::optional<std::string> link_path;
    if (link_line) {
      const std::size_t link_end = line.find('\t');
      link_path = PathOf(line.substr(1, link_end - 1), backslash);
      line.remove_prefix(link_end == std::string_view::npos ? line.size() : link_end + 1);
    }
    const std::size_t tab = line.find('\t');
    const std::size_t second_tab = line.find('\t', tab == std::string_view::npos ? tab : tab + 1);
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::optional<conversion::EntryIdentity> identity;
    if (tab != std::string_view::npos) {
      from = PathOf(line.substr(0, tab), backslash);
      to = PathOf(line.substr(tab + 1, second_tab - (tab + 1)), backslash);
    }
    if (second_tab != std::string_view::npos) {
      identity = IdentityOf(line.substr(second_tab + 1));
      if (!identity) from.reset();
    }
    if (!from || !to || (link_line && (!link_path || identity))) {
      logged.renames.clear();
      logged.error = "line " + std::to_string(line_number) + " is not a line of a log";
      return logged;
    }
    const std::string link = link_path.value_or(std::string());
    if (!not_done) {
      logged.renames.push_back({std::move(*from), std::move(*to), identity, link});
      continue;
    }
    // Another run writing to the same log may have put lines between.
    const auto taken_back =
        std::find_if(logged.renames.rbegin(), logged.renames.rend(), [&](const LoggedRename& r) {
          return r.old_path == *from && r.new_path == *to && r.link_path == link;
        });
    if (taken_back != logged.renames.rend()) logged.renames.erase(std::next(taken_back).base());
  }
  return logged;
}

}  // namespace convert_tool
