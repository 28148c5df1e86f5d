// The log of a run: every rename done, one a line, old path and new path as
// full paths, escaped; flushed line by line so that a run stopped at any
// point leaves a log of exactly the renames it did, to be undone.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace convert_tool {

class RunLog {
 public:
  // Opens path for appending, so that an earlier run's log is never lost;
  // false when it cannot be.
  bool Open(const std::string& path);
  ~RunLog();

  // Records the rename of from to to, two full paths in the program's bytes.
  // False when the line could not be written.
  bool Write(const std::string& from, const std::string& to);

 private:
  std::FILE* file_ = nullptr;
};

// The renames a log records, old path then new path in the program's bytes,
// in the order they were done.
struct LoggedRenames {
  std::vector<std::pair<std::string, std::string>> renames;
  std::string error;  // a one-line message when the log cannot be read
};

LoggedRenames ReadLog(const std::string& path);

}  // namespace convert_tool
