// The log of a run: every rename done, one a line, old path and new path as
// full paths, escaped. Each line is written and flushed just before its
// rename, and one that failed is taken back by a line of its own, so that a
// run stopped at any point, even killed, leaves a log undo can trust: at most
// its last line names a rename not made, which undo finds already undone.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EscapedText.h"
#include "FolderTree.h"

namespace convert_tool {

class RunLog {
 public:
  // Opens path for appending, so that an earlier run's log is never lost; a
  // file that holds anything but such a log is never written to. backslash:
  // what '\' is in the paths written.
  enum class Opened { kOpen, kCannotWrite, kNotALog };
  Opened Open(const std::string& path, Backslash backslash);
  ~RunLog();

  // Records the rename of from to to, two full paths in the program's bytes,
  // about to be made, and which entry it is where the file system tells.
  // False when the line could not be written.
  bool Write(const std::string& from, const std::string& to,
             const std::optional<conversion::EntryIdentity>& identity);
  // Takes back the line Write wrote for a rename that was not made.
  bool WriteNotDone(const std::string& from, const std::string& to);
  // Records that the symbolic link at path, a full path, is about to lead by
  // the text to in place of from; and takes that back.
  bool WriteRelink(const std::string& path, const std::string& from, const std::string& to);
  bool WriteRelinkNotDone(const std::string& path, const std::string& from, const std::string& to);
  // Writes every line through to the disk. False when it cannot be.
  bool Sync();

 private:
  bool WriteLine(const std::string& line);

  std::FILE* file_ = nullptr;
  bool on_disk_ = false;  // a file on a disk, not a pipe or device
  Backslash backslash_ = Backslash::kInName;
};

// A rename a log records: old path then new path in the program's bytes, and
// the entry renamed where the log says which. For a symbolic link given a new
// text, link_path is its path, and the old and new paths its old and new text.
struct LoggedRename {
  std::string old_path;
  std::string new_path;
  std::optional<conversion::EntryIdentity> identity;
  std::string link_path;
};

// The renames a log records, in the order they were done; lines taken back
// left out.
struct LoggedRenames {
  std::vector<LoggedRename> renames;
  std::string error;  // a one-line message when the log cannot be read
};

LoggedRenames ReadLog(const std::string& path, Backslash backslash);

}  // namespace convert_tool
