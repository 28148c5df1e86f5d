// ConsoleReport: standard output buffered, as it may be a million lines;
// standard error written at once, after what standard output holds.
#include "ConsoleReport.h"

#include <cstdio>

#include "EscapedText.h"
#include "Terminal.h"

namespace convert_tool {

namespace {

using conversion::RenameFailure;
using conversion::TreeNote;
using platform::Stream;

constexpr std::size_t kOutputChunk = 64 * 1024;
constexpr auto kQuietTime = std::chrono::seconds(1);  // a run this short shows no progress
constexpr auto kRedrawTime = std::chrono::milliseconds(250);

// Gives the clause that Left and RelinkLeft put after the colon. The switch has no default, so a
// failure without fixed words of its own falls out of it and is told by the detail text instead.
std::string ReasonOf(const conversion::RenameResult& why, Backslash backslash) {
  switch (why.failure) {
    case RenameFailure::kTargetTaken:
      return "the new name is taken";
    case RenameFailure::kNameTooLong:
      return "the new name is too long for its folder";
    case RenameFailure::kInvalidName:
      return "the new name is not allowed in its folder";
    case RenameFailure::kNoPermission:
      return "no permission";
    case RenameFailure::kGone:
      return "no longer there";
    case RenameFailure::kUnderSeveralNames: {
      std::string names;
      for (const std::string& name : why.names) {
        // The separator goes before each name but the first, so two names "a" and "b" read "a, b".
        names += (names.empty() ? "" : ", ") + Escaped(platform::NameText(name), backslash);
      }
      return "one file under several names: " + names;
    }
    case RenameFailure::kMissing:
      return "under neither its old name nor its new one; stopped here";
    case RenameFailure::kRefused:
    case RenameFailure::kNone:
      break;
  }
  // Reached for kRefused and kNone, where only the detail text can say what happened.
  return platform::NameText(why.detail);
}

std::string ReasonOf(const conversion::ReadResult& why) {
  switch (why.failure) {
    case conversion::ReadFailure::kNoPermission:
      return "no permission";
    case conversion::ReadFailure::kGone:
      return "no longer there";
    case conversion::ReadFailure::kNotAFolder:
      return "no longer a folder";
    case conversion::ReadFailure::kRefused:
    case conversion::ReadFailure::kNone:
      break;
  }
  return platform::NameText(why.detail);
}

// "n what" with what's plural where n is not 1.
std::string Count(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

}  // namespace

// Where the tree separates folders with a slash, a backslash may be part of a name, so the
// escaping has to know which of the two it is dealing with.
Backslash BackslashIn(const conversion::FolderTree& tree) {
  return tree.Separator() == '\\' ? Backslash::kSeparator : Backslash::kInName;
}

// With apply false the same calls report a trial run, worded "would be". The log may be null,
// which means nothing is logged and Renaming and Relinking let every change go ahead; otherwise it
// must stay valid while changes are still being reported. Progress is drawn only if standard error
// is a terminal.
ConsoleReport::ConsoleReport(bool apply, RunLog* log, conversion::FolderTree& tree)
    : apply_(apply),
      log_(log),
      tree_(tree),
      backslash_(BackslashIn(tree)),
      progress_shown_(platform::IsTerminal(Stream::kError)),
      output_on_terminal_(platform::IsTerminal(Stream::kOutput)) {}

// Writes out lines still buffered when a run ends without reaching Summary.
ConsoleReport::~ConsoleReport() { Flush(); }

// Logs a rename before it is made; false tells the caller not to make it. It has to come first
// because the identity is looked up under the old name. The log prefix goes into the log only,
// while messages show the path without it.
bool ConsoleReport::Renaming(const std::string& from, const std::string& to) {
  if (log_ == nullptr) return true;
  // Once a write has failed, the log is not tried again: this call and each later one return
  // false, and Step stops the run too.
  if (!log_failed_ && log_->Write(log_prefix_ + from, log_prefix_ + to, tree_.IdentityOf(from))) {
    return true;
  }
  log_failed_ = true;
  Error("the log cannot be written: stopped before " + Shown(from) + " → " + Shown(to));
  return false;
}

void ConsoleReport::Changed(const std::string& from, const std::string& to) {
  Out(Shown(from) + " → " + Shown(to) + '\n');
}

void ConsoleReport::Left(const std::string& from, const std::string& to,
                         const conversion::RenameResult& why) {
  // Renaming may already have logged this change, so the log is told that it did not take place. A
  // trial run records nothing here.
  if (apply_ && log_ != nullptr) log_->WriteNotDone(log_prefix_ + from, log_prefix_ + to);
  Error(std::string(apply_ ? "left " : "would be left ") + Shown(from) + " → " + Shown(to) + ": " +
        ReasonOf(why, backslash_));
}

// Works as Renaming does, but for the target of a link. Only the link's own path takes the log
// prefix; the old and new targets are logged just as given.
bool ConsoleReport::Relinking(const std::string& path, const std::string& from,
                              const std::string& to) {
  if (log_ == nullptr) return true;
  if (!log_failed_ && log_->WriteRelink(log_prefix_ + path, from, to)) return true;
  log_failed_ = true;
  Error("the log cannot be written: stopped before the link " + Shown(path));
  return false;
}

void ConsoleReport::Relinked(const std::string& path, const std::string& from,
                             const std::string& to) {
  Out(Shown(path) + ": link " + Shown(from) + " → " + Shown(to) + '\n');
}

void ConsoleReport::RelinkLeft(const std::string& path, const std::string& from,
                               const std::string& to, const conversion::RenameResult& why) {
  if (apply_ && log_ != nullptr) log_->WriteRelinkNotDone(log_prefix_ + path, from, to);
  Error(std::string(apply_ ? "left " : "would be left ") + Shown(path) + ": link " + Shown(from) +
        " → " + Shown(to) + ": " +
        (why.failure == conversion::RenameFailure::kGone ? "the link was changed meanwhile"
                                                         : ReasonOf(why, backslash_)));
}

// An empty likely_to means there is no guess at a full name to offer, so the text is reported as
// not being UTF-8.
void ConsoleReport::LeftLegacy(const std::string& path, const std::string& likely_to) {
  Error("left " + Shown(path) + " as it is: " +
        (likely_to.empty() ? std::string("not UTF-8 text")
                           : "a DOS name, not certain, of " + Shown(likely_to)));
}

// Only kUnreadable uses why; the other notes explain themselves.
void ConsoleReport::Noted(const std::string& path, TreeNote note,
                          const conversion::ReadResult& why) {
  switch (note) {
    case TreeNote::kUnreadable:
      Error("cannot read " + Shown(path) + ": " + ReasonOf(why));
      break;
    case TreeNote::kOtherFileSystem:
      Error("not entered " + Shown(path) +
            ": another file system or mount (--cross-mounts enters it)");
      break;
    case TreeNote::kFolderLoop:
      Error("not entered " + Shown(path) + ": a folder above it again (a loop)");
      break;
    case TreeNote::kLinkLoop:
      Error("not followed " + Shown(path) + ": a loop of symbolic links");
      break;
    case TreeNote::kLinkAbove:
      Error("not followed " + Shown(path) + ": a symbolic link to a folder above it (a loop)");
      break;
    case TreeNote::kStranded:
      Error("found " + Shown(path) +
            ": a file a stopped run left under this private name, with no other name here;"
            " give it the name it should have");
      break;
  }
}

// False asks the caller to stop, either on a stop request or after a log failure. The clock is
// read only at multiples of 64 entries, which keeps the call cheap.
bool ConsoleReport::Step(std::uint64_t entries_done, double fraction_done) {
  if (platform::StopRequested() || log_failed_) return false;
  if (progress_shown_ && entries_done % 64 == 0) {
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ >= kQuietTime && now - last_drawn_ >= kRedrawTime) {
      // Set before drawing, as DrawProgress measures the elapsed time up to last_drawn_. The quiet
      // time checked above keeps that span at one second or more, so the speed is never divided by
      // zero.
      last_drawn_ = now;
      DrawProgress(entries_done, fraction_done);
    }
  }
  return true;
}

// The progress line is cleared here as well because Flush leaves it alone when the buffer is empty
// or standard output is not a terminal.
void ConsoleReport::Error(const std::string& message) {
  Flush();
  ClearProgress();
  platform::WriteText(Stream::kError, "zamblix-convert: " + message + '\n');
}

// Builds one line from the counts, leaving out most parts that are zero. With apply set, 3
// changed, 1 stayed and 2 left, one taken and one too long, it reads "3 names changed, 1 stays, 2
// left (1 target taken, 1 too long)". An undo gives names already back in place of those that
// stay.
void ConsoleReport::Summary(const conversion::TreeCounts& counts, bool undo,
                            std::uint64_t already_back) {
  std::string line;
  if (undo) {
    line = Count(counts.changed, "name", "names") + (apply_ ? " restored" : " would be restored");
    if (already_back > 0) {
      line += ", " + std::to_string(already_back) +
              (already_back == 1 ? " already had its old name" : " already had their old names");
    }
  } else {
    line = Count(counts.changed, "name", "names") + (apply_ ? " changed" : " would change") + ", " +
           std::to_string(counts.stayed) + (counts.stayed == 1 ? " stays" : " stay");
  }
  line += ", " + std::to_string(counts.Left()) + (apply_ ? " left" : " would be left");
  std::string reasons;
  const auto add = [&](std::uint64_t n, const char* why) {
    if (n == 0) return;
    reasons += (reasons.empty() ? "" : ", ") + std::to_string(n) + ' ' + why;
  };
  add(counts.taken, "target taken");
  add(counts.too_long, "too long");
  add(counts.invalid_name, "not allowed");
  add(counts.no_permission, "no permission");
  add(counts.gone, "gone");
  add(counts.refused, "refused");
  add(counts.several_names, "under several names");
  add(counts.missing, "missing");
  if (!reasons.empty()) line += " (" + reasons + ')';
  // These are worded as part of the names that stay, not as a further group to add to the total.
  if (counts.legacy > 0) {
    line += ", " + std::to_string(counts.legacy) + " of those that stay " +
            (counts.legacy == 1 ? "looks" : "look") + " legacy";
  }
  if (counts.stranded > 0) {
    line += ", " + Count(counts.stranded, "file", "files") + " under a name a stopped run left";
  }
  if (counts.relinked > 0) {
    line += ", " + Count(counts.relinked, "link", "links") +
            (undo ? (apply_ ? " restored" : " would be restored")
                  : (apply_ ? " rewritten to follow renamed names"
                            : " would be rewritten to follow renamed names"));
  }
  if (counts.unread_folders > 0) {
    line += ", " + Count(counts.unread_folders, "folder", "folders") + " not read";
  }
  if (counts.folders_not_entered > 0) {
    line += "; " + Count(counts.folders_not_entered, "subfolder", "subfolders") +
            " not looked at (-r enters them)";
  }
  if (counts.stopped) line += "; stopped before the end";
  Out(line + '\n');
  Flush();
}

// For messages only; the log is handed the unescaped paths.
std::string ConsoleReport::Shown(const std::string& path) const {
  return Escaped(platform::NameText(path), backslash_);
}

void ConsoleReport::Out(const std::string& line) {
  output_ += line;
  // Checked after appending, so a line is never split between two writes and the buffer may pass
  // the limit by part of a line.
  if (output_.size() >= kOutputChunk) Flush();
}

void ConsoleReport::Flush() {
  if (output_.empty()) return;
  // Standard output on the same terminal would write over the progress line.
  if (output_on_terminal_) ClearProgress();
  platform::WriteText(Stream::kOutput, output_);
  output_.clear();
}

// Flushing first puts finished lines out ahead of the progress line. If standard output is a
// terminal and held something, that also clears the old line and resets its length.
void ConsoleReport::DrawProgress(std::uint64_t entries_done, double fraction_done) {
  Flush();
  const double seconds = std::chrono::duration<double>(last_drawn_ - start_).count();
  std::string line(1, '\r');
  line += std::to_string(entries_done);
  line += " names, ";
  line += std::to_string(static_cast<std::uint64_t>(entries_done / seconds));
  line += "/s";
  // Early on the estimate would be wild, and at zero it would divide by zero. After 30 seconds
  // with a quarter done, 30 * 0.75 / 0.25 gives 90, shown as "1:30".
  if (fraction_done > 0.01) {
    const auto left = static_cast<std::uint64_t>(seconds * (1 - fraction_done) / fraction_done);
    char time_left[64];
    std::snprintf(time_left, sizeof time_left, ", about %llu:%02llu left",
                  static_cast<unsigned long long>(left / 60),
                  static_cast<unsigned long long>(left % 60));
    line += time_left;
  }
  // Spaces over what is left of a longer line before: no terminal control
  // sequences, which not every console takes.
  const std::size_t length = line.size();
  if (length < progress_length_) line.append(progress_length_ - length, ' ');
  // Keeps the length without the padding, since the columns beyond it are already blank on screen.
  progress_length_ = length;
  platform::WriteText(Stream::kError, line);
  progress_on_screen_ = true;
}

void ConsoleReport::ClearProgress() {
  if (!progress_on_screen_) return;
  // Blanks the line and returns the cursor to its start, so the next text begins in the first
  // column.
  platform::WriteText(Stream::kError, '\r' + std::string(progress_length_, ' ') + '\r');
  progress_on_screen_ = false;
  progress_length_ = 0;
}

}  // namespace convert_tool
