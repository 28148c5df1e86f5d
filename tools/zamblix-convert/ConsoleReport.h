// What zamblix-convert tells its user: each name changed (or that would be) on
// standard output, each name left and each folder not entered on standard
// error, progress on a terminal, and the summary; and the log it keeps.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "RunLog.h"
#include "TreeConversion.h"

namespace convert_tool {

// What a backslash is in the paths of tree: a separator on Windows.
Backslash BackslashIn(const conversion::FolderTree& tree);

class ConsoleReport final : public conversion::TreeListener {
 public:
  // apply: renames are done, not previewed; log: where they are recorded,
  // or null; tree: where the paths lie, which says which entry each is.
  ConsoleReport(bool apply, RunLog* log, conversion::FolderTree& tree);
  ~ConsoleReport() override;

  bool Renaming(const std::string& from, const std::string& to) override;
  void Changed(const std::string& from, const std::string& to) override;
  void Left(const std::string& from, const std::string& to,
            const conversion::RenameResult& why) override;
  void LeftLegacy(const std::string& path, const std::string& likely_to) override;
  bool Relinking(const std::string& path, const std::string& from, const std::string& to) override;
  void Relinked(const std::string& path, const std::string& from, const std::string& to) override;
  void RelinkLeft(const std::string& path, const std::string& from, const std::string& to,
                  const conversion::RenameResult& why) override;
  void Noted(const std::string& path, conversion::TreeNote note,
             const conversion::ReadResult& why) override;
  bool Step(std::uint64_t entries_done, double fraction_done) override;

  // A line of its own on standard error, after what was written so far.
  void Error(const std::string& message);
  // The summary line of a conversion or an undo.
  void Summary(const conversion::TreeCounts& counts, bool undo, std::uint64_t already_back);
  // What makes the paths reported from now on full paths in the log: the
  // current folder's text for relative ones, else nothing.
  void SetLogPrefix(std::string prefix) { log_prefix_ = std::move(prefix); }

 private:
  std::string Shown(const std::string& path) const;
  void Out(const std::string& line);
  void Flush();
  void DrawProgress(std::uint64_t entries_done, double fraction_done);
  void ClearProgress();

  const bool apply_;
  RunLog* const log_;
  conversion::FolderTree& tree_;
  const Backslash backslash_;
  const bool progress_shown_;      // standard error is a terminal
  const bool output_on_terminal_;  // so is standard output
  std::string log_prefix_;
  std::string output_;  // standard output not yet written
  bool progress_on_screen_ = false;
  std::size_t progress_length_ = 0;  // of the progress line on screen, '\r' included
  bool log_failed_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_drawn_ = start_;
};

}  // namespace convert_tool
