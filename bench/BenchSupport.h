// What the benchmarks share: real folders of legacy names with the bare system
// calls their conversion needs, timing, peak memory and a figure-keeping reporter.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace bench {

// The legacy DOS-layout name of the index-th file of a benchmark folder: one
// of five words and the index, so that the naming rule converts every one.
std::string LegacyName(int index);

// Fills folder with count empty files named LegacyName(0..count - 1).
void AddLegacyFiles(int folder, int count);

// A new temporary folder holding count legacy-named files, and nothing else
// kept in memory; its path, without a trailing separator.
std::string MakeLegacyFilesFolder(int count);

// A temporary folder of file_count empty files with legacy DOS-layout names
// ("док" and four lower-case letters, none equal to another up to case).
class LegacyFolder {
 public:
  explicit LegacyFolder(int file_count);
  ~LegacyFolder();
  LegacyFolder(const LegacyFolder&) = delete;
  LegacyFolder& operator=(const LegacyFolder&) = delete;

  // The folder text: its path with a trailing separator.
  std::string Text() const { return path_ + "/"; }

  // The bare loop: one readdir pass, then a renameat2 of each entry, in the
  // order readdir gave them, to its precomputed new name. lookup adds the
  // fstatat a file the run makes before renaming it.
  void BareConversion(bool lookup) const;

  // One readdir pass, the least listing the folder can cost; the number of
  // entries it read.
  int BareListing() const;

  // Puts every file back under its legacy name.
  void Restore() const;

 private:
  std::string path_;
  int fd_ = -1;
  std::unordered_map<std::string, std::string> converted_;  // legacy name to new name
};

// The folder of file_count files, made on first use and kept until exit.
LegacyFolder& FolderOf(int file_count);

// The body of a run benchmark: in each iteration, times run over the folder
// (after an untimed prepare) as the iteration's time, with both bare loops
// timed beside it into the counters bare_ms and lookup_ms; the folder is
// restored after each. For benchmarks registered with UseManualTime.
void TimeRunBesideBareLoops(benchmark::State& state, const LegacyFolder& folder,
                            const std::function<void()>& prepare, const std::function<void()>& run);

// The body of a listing benchmark: in each iteration, times list as the
// iteration's time, with a bare readdir pass of the folder timed before it
// into the counter readdir_ms. For benchmarks registered with UseManualTime.
void TimeListingBesideBareListing(benchmark::State& state, const LegacyFolder& folder,
                                  const std::function<void()>& list);

// Peak resident memory of this process so far, in KiB.
long PeakKilobytes();

// Peak resident memory, in KiB, of this program started again with arguments:
// the number it prints.
long PeakKilobytesOfChild(const std::string& arguments);

// Keeps the figures a summary table needs: each benchmark's time per iteration
// in milliseconds (the median where it was repeated) and its counters, by
// "function/args".
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  std::map<std::string, std::map<std::string, double>> figures;
};

}  // namespace bench
