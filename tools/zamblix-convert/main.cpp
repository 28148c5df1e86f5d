// zamblix-convert: the window's conversion for files, folders and whole trees,
// from a terminal. A dry run unless --apply; --log and --undo.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ConsoleReport.h"
#include "EscapedText.h"
#include "FolderTree.h"
#include "Options.h"
#include "ReadingRule.h"
#include "RunLog.h"
#include "SystemFileSystem.h"
#include "SystemFolderTree.h"
#include "Terminal.h"
#include "TreeConversion.h"

namespace {

using conversion::EntryKind;
using convert_tool::BackslashIn;
using convert_tool::ConsoleReport;
using convert_tool::Options;
using platform::Stream;

constexpr int kAllChanged = 0;
constexpr int kSomeLeft = 1;
constexpr int kBadUsage = 2;

// The usage lines, each naming the program as it was started (on Windows,
// zamblix-convert-x86_64.exe or -i686.exe).
std::string Usage(const std::string& program) {
  return "Usage: " + program + " [OPTION]... PATH...\n       " + program +
         " [--apply] [--log FILE] --undo LOG\n       " + program + " --explain NAME...\n";
}

// The name the program was started by, without its folder.
std::string StartedName(const char* started_as) {
  const std::string_view path = started_as != nullptr ? started_as : "";
  const std::string_view name = path.substr(path.find_last_of("/\\") + 1);
  return name.empty() ? "zamblix-convert" : std::string(name);
}

constexpr char kHelp[] =
    "Renames files whose Cyrillic names were written in a DOS 8-bit layout so\n"
    "that they read correctly again, as the Zamblix window does for one folder.\n"
    "Each PATH is a folder (its files) or a single file.\n"
    "\n"
    "Without --apply nothing is renamed: each name that would change is shown\n"
    "as 'old → new', then a summary.\n"
    "\n"
    "  --apply          rename, never replacing an existing name\n"
    "  -r, --recursive  also every folder below, and folder names too, each\n"
    "                   after its contents; symbolic links are never followed\n"
    "  --cross-mounts   with -r, also enter folders of other file systems\n"
    "  --log FILE       with --apply, add every rename done to FILE\n"
    "  --undo LOG       rename back what LOG records, newest first\n"
    "  --from ENCODING  every name that reads so and is not text already is\n"
    "                   converted so, sure or not: mik, cp866, cp1251, koi8-r,\n"
    "                   koi8-u, iso-8859-5, mac-cyrillic, or mik or cp866 read\n"
    "                   through cp1251, cp437 or cp850 (mik/cp437, ...); on\n"
    "                   Windows mik or cp866, through the system's code page\n"
    "  --encoding ENC   how output to a pipe or file is written: utf-8 (the\n"
    "                   default, for files and editors), or console: on\n"
    "                   Windows in the console's code page, as cmd's own\n"
    "                   programs write, for more and find\n"
    "  --explain        for each NAME (a path's last name), show every reading\n"
    "                   weighed, its score, and why it was or was not chosen\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Hidden entries, devices, sockets and pipes keep their names.\n"
    "Names are shown as UTF-8 (on Windows, through the console's own wide\n"
    "output when writing to a console, else as --encoding says); bytes that\n"
    "are no text are shown as \\xNN, a backslash in a name as \\\\ (on Windows,\n"
    "where it separates folders, as it is). Progress is shown on standard\n"
    "error when it is a terminal.\n"
    "\n"
    "Names that still look legacy but were left as they are (a DOS reading\n"
    "that is not certain, bytes that are not UTF-8) are listed on standard\n"
    "error and counted in the summary.\n"
    "\n"
    "Exit status: 0 when every name that should change did (or would),\n"
    "1 when some were left, or still look legacy (listed on standard error),\n"
    "2 for bad usage or a PATH that does not exist or cannot be read.\n";

// One PATH, checked: a folder to convert, or one entry of a folder.
struct Target {
  std::string folder_text;  // with its separator; empty for the current folder
  std::string name;         // empty for a whole folder
};

void Fail(const std::string& message) {
  platform::WriteText(Stream::kError, "zamblix-convert: " + message + '\n');
}

// path, from the command line, a log or the disk, quoted and escaped as
// names are, so that none of its bytes reaches the terminal as a command.
std::string ShownPath(const conversion::FolderTree& tree, const std::string& path) {
  return '\'' + convert_tool::Escaped(platform::NameText(path), BackslashIn(tree)) + '\'';
}

// Opens the log at path, or says why not.
bool OpenLog(convert_tool::RunLog& log, const std::string& path,
             const conversion::FolderTree& tree) {
  switch (log.Open(path, BackslashIn(tree))) {
    case convert_tool::RunLog::Opened::kOpen:
      return true;
    case convert_tool::RunLog::Opened::kNotALog:
      Fail(ShownPath(tree, path) + ": not a log of zamblix-convert, so it is left as it is");
      return false;
    case convert_tool::RunLog::Opened::kCannotWrite:
      break;
  }
  Fail(ShownPath(tree, path) + ": the log cannot be written");
  return false;
}

// Writes the log through to the disk before the run says it is done.
bool LogSynced(convert_tool::RunLog& log, const std::string& path,
               const conversion::FolderTree& tree) {
  if (log.Sync()) return true;
  Fail(ShownPath(tree, path) + ": the log could not be written to the disk");
  return false;
}

std::string ReasonOf(const conversion::ReadResult& why) {
  switch (why.failure) {
    case conversion::ReadFailure::kNoPermission:
      return "no permission";
    case conversion::ReadFailure::kGone:
      return "no such file or folder";
    case conversion::ReadFailure::kNotAFolder:
      return "not a folder";
    case conversion::ReadFailure::kRefused:
    case conversion::ReadFailure::kNone:
      break;
  }
  return platform::NameText(why.detail);
}

// What path is to the run, or nothing, with a message given, when it names
// nothing that can be converted.
std::optional<Target> Check(conversion::FolderTree& tree, const std::string& path) {
  conversion::ReadResult why;
  const std::optional<EntryKind> kind = tree.KindOf(path, why);
  if (!kind) {
    Fail(ShownPath(tree, path) + ": " + (why ? "no such file or folder" : ReasonOf(why)));
    return std::nullopt;
  }
  // A link named on the command line to a folder is that folder; any other
  // link is converted as an entry of its own folder, never followed.
  const bool folder =
      *kind == EntryKind::kFolder || (*kind == EntryKind::kLink && tree.FollowLink(path).folder);
  if (folder) {
    Target target{path, {}};
    if (!path.ends_with(tree.Separator())) target.folder_text.push_back(tree.Separator());
    const conversion::ReadResult read = tree.ReadFolder(
        target.folder_text, true, [](const conversion::EntryIdentity&) { return false; },
        [](std::string_view, EntryKind, bool) {});
    if (!read) {
      Fail(ShownPath(tree, path) + ": cannot be read: " + ReasonOf(read));
      return std::nullopt;
    }
    return target;
  }
  if (*kind == EntryKind::kOther) {
    Fail(ShownPath(tree, path) + ": neither a file nor a folder");
    return std::nullopt;
  }
  const std::size_t name_start = tree.NameStart(path);
  return Target{path.substr(0, name_start), path.substr(name_start)};
}

int Convert(const Options& options, const conversion::NameRule& name_rule,
            conversion::FileSystem& file_system, conversion::FolderTree& tree) {
  std::vector<Target> targets;
  for (const std::string& path : options.paths) {
    std::optional<Target> target = Check(tree, path);
    if (!target) return kBadUsage;
    targets.push_back(std::move(*target));
  }
  convert_tool::RunLog log;
  std::optional<std::string> current_folder;
  if (options.log) {
    current_folder = platform::CurrentFolderText();
    if (!current_folder || !OpenLog(log, *options.log, tree)) return kBadUsage;
  }

  platform::CatchStopRequests();
  ConsoleReport report(options.apply, options.log ? &log : nullptr, tree);
  conversion::TreeConversion conversion(file_system, tree, name_rule, report,
                                        {.apply = options.apply,
                                         .recursive = options.recursive,
                                         .cross_mounts = options.cross_mounts});
  for (const Target& target : targets) {
    if (current_folder) {
      report.SetLogPrefix(platform::IsFullPath(target.folder_text) ? std::string()
                                                                   : *current_folder);
    }
    if (target.name.empty()) {
      conversion.ConvertFolder(target.folder_text);
    } else {
      conversion.ConvertEntry(target.folder_text, target.name);
    }
  }
  const conversion::TreeCounts& counts = conversion.Counts();
  const bool log_synced = !options.log || LogSynced(log, *options.log, tree);
  report.Summary(counts, false, 0);
  const bool all_done = log_synced && counts.Left() == 0 && counts.legacy == 0 &&
                        counts.unread_folders == 0 && counts.stranded == 0 &&
                        !counts.stopped;
  return all_done ? kAllChanged : kSomeLeft;
}

// The folder text of path: all of it up to its last name.
std::string FolderTextOf(const conversion::FolderTree& tree, const std::string& path) {
  return path.substr(0, tree.NameStart(path));
}

// Gives the link logged at link_path, now at path, its text from before the
// run: from back to to. False when the walk is to stop.
bool UndoRelink(bool apply, conversion::FolderTree& tree, ConsoleReport& report,
                const std::string& link_path, const std::string& path, const std::string& from,
                const std::string& to, conversion::TreeCounts& counts,
                std::uint64_t& already_back) {
  const std::optional<std::string> text = tree.LinkText(path);
  if (text == to) {
    ++already_back;
    return true;
  }
  if (apply && !report.Relinking(link_path, from, to)) {
    counts.stopped = true;
    return false;
  }
  conversion::RenameResult result;
  if (apply) {
    result = tree.Relink(path, from, to);
  } else if (text != from) {
    result = {conversion::RenameFailure::kGone, {}};
  }
  if (result) {
    ++counts.relinked;
    report.Relinked(link_path, from, to);
  } else {
    counts.CountLeft(result.failure);
    report.RelinkLeft(link_path, from, to, result);
  }
  return true;
}

int Undo(const Options& options, conversion::FileSystem& file_system,
         conversion::FolderTree& tree) {
  const convert_tool::LoggedRenames logged =
      convert_tool::ReadLog(*options.undo, BackslashIn(tree));
  if (!logged.error.empty()) {
    Fail(ShownPath(tree, *options.undo) + ": " + logged.error);
    return kBadUsage;
  }
  for (const auto& [old_path, new_path, identity, link_path] : logged.renames) {
    if (link_path.empty() && FolderTextOf(tree, old_path) != FolderTextOf(tree, new_path)) {
      Fail(ShownPath(tree, *options.undo) + ": a line renames " + ShownPath(tree, old_path) +
           " into another folder");
      return kBadUsage;
    }
  }
  convert_tool::RunLog log;
  if (options.log && !OpenLog(log, *options.log, tree)) return kBadUsage;

  platform::CatchStopRequests();
  ConsoleReport report(options.apply, options.log ? &log : nullptr, tree);
  conversion::TreeCounts counts;
  std::uint64_t already_back = 0;
  std::uint64_t done = 0;
  // The dry run renames no folder back, so later lines, which name what is
  // inside one by its old name, are looked at under its logged new name.
  std::unordered_map<std::string, std::string> folder_on_disk;  // folder text: where it is now
  const auto on_disk = [&](const std::string& path) {
    if (options.apply || folder_on_disk.empty()) return path;
    // The nearest folder above path that the dry run put back.
    for (std::string folder_text = FolderTextOf(tree, path); !folder_text.empty();
         folder_text = FolderTextOf(tree, folder_text.substr(0, folder_text.size() - 1))) {
      const auto found = folder_on_disk.find(folder_text);
      if (found != folder_on_disk.end()) return found->second + path.substr(folder_text.size());
    }
    return path;
  };
  for (auto line = logged.renames.rbegin(); line != logged.renames.rend(); ++line) {
    ++done;
    if (!report.Step(done, static_cast<double>(done) / logged.renames.size())) {
      counts.stopped = true;
      break;
    }
    const auto& [old_path, new_path, identity, link_path] = *line;
    if (!link_path.empty()) {
      if (!UndoRelink(options.apply, tree, report, link_path, on_disk(link_path), new_path,
                      old_path, counts, already_back)) {
        break;
      }
      continue;
    }
    const std::string from = on_disk(new_path);
    const std::string to = on_disk(old_path);
    if (options.apply && !report.Renaming(new_path, old_path)) {
      counts.stopped = true;
      break;
    }
    // Where the log says which entry it renamed, another entry under that
    // name (a tree made again, a log of another tree) keeps it. Number and
    // birth are compared, not the device: a disk mounted again may be another.
    const std::optional<conversion::EntryIdentity> now =
        identity ? tree.IdentityOf(from) : std::nullopt;
    const bool another =
        now && (now->inode != identity->inode ||
                (now->birth != 0 && identity->birth != 0 && now->birth != identity->birth));
    const conversion::RenameResult result =
        another
            ? conversion::RenameResult{conversion::RenameFailure::kRefused,
                                       "not the file the log renamed"}
        : options.apply ? file_system.Rename(from, to)
                        : tree.PreviewRename(from, to);
    conversion::ReadResult why;
    if (result) {
      ++counts.changed;
      report.Changed(new_path, old_path);
      if (!options.apply) folder_on_disk[old_path + tree.Separator()] = from + tree.Separator();
    } else if (result.failure == conversion::RenameFailure::kGone && tree.KindOf(to, why)) {
      ++already_back;  // an earlier undo, or a run killed before this rename
      if (options.apply && options.log) log.WriteNotDone(new_path, old_path);
    } else {
      counts.CountLeft(result.failure);
      report.Left(new_path, old_path, result);
      if (counts.stopped) break;  // a file went missing
    }
  }
  const bool log_synced = !options.log || LogSynced(log, *options.log, tree);
  report.Summary(counts, true, already_back);
  return log_synced && counts.Left() == 0 && !counts.stopped ? kAllChanged : kSomeLeft;
}

// Each NAME's last name, as the naming rule weighs it.
int Explain(const Options& options, const conversion::FolderTree& tree) {
  std::string text;
  for (const std::string& path : options.paths) {
    const std::string name = path.substr(tree.NameStart(path));
    text += convert_tool::Escaped(platform::NameText(name)) + '\n' +
            platform::SystemNameRule().Explain(name);
  }
  platform::WriteText(Stream::kOutput, text);
  return kAllChanged;
}

}  // namespace

int main(int argc, char** argv) {
  const convert_tool::ParsedOptions parsed =
      convert_tool::ParseOptions(platform::ProgramArguments(argc, argv));
  if (!parsed.error.empty()) {
    Fail(parsed.error + " (see zamblix-convert --help)");
    return kBadUsage;
  }
  const Options& options = parsed.options;
  if (options.console_encoding) platform::WriteRedirectedInConsoleCodePage();
  // The rule the user chose with --from, or the system's own.
  std::optional<conversion::ReadingRule> chosen_rule;
  if (options.from) {
    const std::optional<conversion::NamesReading> reading =
        conversion::ParseNamesReading(*options.from);
    // Names that are text hold DOS bytes only through the system's code page.
    const bool text_names = platform::SystemNameText() != nullptr;
    if (!reading || (text_names && (!reading->dos || reading->code_page))) {
      Fail("--from " + convert_tool::Escaped(platform::NameText(*options.from)) +
           ": not an encoding names are read in here (see zamblix-convert --help)");
      return kBadUsage;
    }
    chosen_rule.emplace(*reading, platform::SystemNameText());
  }
  const conversion::NameRule& name_rule =
      chosen_rule ? static_cast<const conversion::NameRule&>(*chosen_rule)
                  : platform::SystemNameRule();
  if (options.help) {
    platform::WriteText(Stream::kOutput, Usage(StartedName(argc > 0 ? argv[0] : nullptr)) + kHelp);
    return kAllChanged;
  }
  if (options.version) {
    platform::WriteText(Stream::kOutput, "zamblix-convert " QUINTEREL_VERSION "\n");
    return kAllChanged;
  }
  const std::unique_ptr<conversion::FileSystem> file_system = platform::MakeSystemFileSystem();
  const std::unique_ptr<conversion::FolderTree> tree = platform::MakeSystemFolderTree();
  if (options.explain) return Explain(options, *tree);
  if (options.undo) return Undo(options, *file_system, *tree);
  return Convert(options, name_rule, *file_system, *tree);
}
