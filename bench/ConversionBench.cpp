// Speed of the conversion over real folders of legacy names, each figure beside
// the bare system calls the same work needs (one readdir pass, one renameat2 a
// file), with the ratio and the run's peak memory printed at the end.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "ConversionRun.h"
#include "FolderListing.h"
#include "NameMapping.h"
#include "PosixFileSystem.h"

namespace {

using conversion::ConvertName;
using conversion::ListFiles;
using conversion::RunConversion;
using platform::PosixFileSystem;

// The window reduced to its state: what a run needs and nothing on screen.
class HeadlessWindow final : public conversion::RunWindow {
 public:
  int EntryCount() override { return static_cast<int>(entries.size()); }
  std::string Entry(int index) override { return entries[index]; }
  std::string FolderText() override { return folder_text; }
  void SetProgressMax(int maximum) override { progress_max = maximum; }
  void StepProgress() override { ++progress_position; }
  void SetProgressPosition(int position) override { progress_position = position; }
  void ClearFiles() override { entries.clear(); }
  void FillFiles(const std::vector<std::string>& new_entries) override { entries = new_entries; }
  void ProcessPendingEvents() override {}
  bool CloseRequested() override { return false; }
  void PlayInformationSound() override {}

  std::string folder_text;
  std::vector<std::string> entries;
  int progress_max = 100;
  int progress_position = 0;
};

// A legacy DOS-layout name, unique per index and never equal to another up to
// case once converted: "док" and four lower-case letters.
std::string LegacyName(int index) {
  std::string name = "\xA4\xAE\xAA";
  for (int digit = 0; digit < 4; ++digit) {
    name.push_back(static_cast<char>(0xA0 + index % 32));
    index /= 32;
  }
  return name + ".txt";
}

// The on-disk UTF-8 name a legacy name ends up with.
std::string ConvertedDiskName(const std::string& legacy) {
  std::string utf8;
  for (const char byte : legacy) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x80) {
      utf8.push_back(byte);
    } else {  // а..я are U+0430..U+044F; the DOS bytes 0xA0..0xBF hold them
      const int code_point = 0x0430 + (value - 0xA0);
      utf8.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
  }
  return utf8;
}

class LegacyFolder {
 public:
  explicit LegacyFolder(int file_count) {
    char pattern[] = "/tmp/zamblix-bench-XXXXXX";
    path_ = mkdtemp(pattern);
    fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < file_count; ++i) {
      const std::string legacy = LegacyName(i);
      close(openat(fd_, legacy.c_str(), O_CREAT | O_WRONLY, 0644));
      converted_.emplace(legacy, ConvertedDiskName(legacy));
    }
  }
  ~LegacyFolder() {
    close(fd_);
    std::filesystem::remove_all(path_);
  }

  std::string Text() const { return path_ + "/"; }
  const std::string& Path() const { return path_; }

  // The bare loop: one readdir pass, then a renameat2 of each entry, in the
  // order readdir gave them, to its precomputed new name. lookup adds the
  // fstatat a file the run makes before renaming it.
  void BareConversion(bool lookup) const {
    std::vector<std::string> found;
    found.reserve(converted_.size());
    DIR* dir = opendir(path_.c_str());
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') found.emplace_back(entry->d_name);
    }
    closedir(dir);
    for (const std::string& name : found) {
      const auto converted = converted_.find(name);
      if (converted == converted_.end()) continue;
      struct stat own;
      if (lookup && fstatat(fd_, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) continue;
      renameat2(fd_, name.c_str(), fd_, converted->second.c_str(), RENAME_NOREPLACE);
    }
  }

  // Puts every file back under its legacy name, outside the timing.
  void Restore() const {
    for (const auto& [legacy, converted] : converted_) {
      renameat2(fd_, converted.c_str(), fd_, legacy.c_str(), RENAME_NOREPLACE);
    }
  }

 private:
  std::string path_;
  int fd_ = -1;
  std::unordered_map<std::string, std::string> converted_;  // legacy name to new name
};

LegacyFolder& FolderOf(int file_count) {
  static std::map<int, std::unique_ptr<LegacyFolder>> folders;
  auto& folder = folders[file_count];
  if (!folder) folder = std::make_unique<LegacyFolder>(file_count);
  return *folder;
}

void BM_ConvertName(benchmark::State& state) {
  const std::string name = "\x8F\xE0\xA8\xA2\xA5\xE2 \xAC\xA8\xE0 - report 2024.txt";
  for (auto _ : state) benchmark::DoNotOptimize(ConvertName(name));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(name.size()));
}
BENCHMARK(BM_ConvertName);

void BM_ListFiles(benchmark::State& state) {
  const LegacyFolder& folder = FolderOf(static_cast<int>(state.range(0)));
  PosixFileSystem files;
  for (auto _ : state) benchmark::DoNotOptimize(ListFiles(files, folder.Text()));
}

double MillisecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// The run timed, with the bare loops timed beside it in every iteration, so
// all three meet the folder in the same state and the same machine load.
void BM_HeadlessRun(benchmark::State& state) {
  const LegacyFolder& folder = FolderOf(static_cast<int>(state.range(0)));
  PosixFileSystem files;
  HeadlessWindow window;
  double bare_ms = 0;
  double lookup_ms = 0;
  for (auto _ : state) {
    bare_ms += MillisecondsOf([&] { folder.BareConversion(/*lookup=*/false); });
    folder.Restore();
    lookup_ms += MillisecondsOf([&] { folder.BareConversion(/*lookup=*/true); });
    folder.Restore();
    window.folder_text = folder.Text();
    window.entries = ListFiles(files, folder.Text());
    state.SetIterationTime(MillisecondsOf([&] { RunConversion(window, files); }) / 1000);
    folder.Restore();
  }
  const auto average = benchmark::Counter::kAvgIterations;
  state.counters["bare_ms"] = benchmark::Counter(bare_ms, average);
  state.counters["lookup_ms"] = benchmark::Counter(lookup_ms, average);
}

constexpr int kFolderSizes[] = {1'000, 10'000, 100'000};
constexpr int kRepetitions = 5;

void RegisterFolderBenchmarks() {
  for (const int size : kFolderSizes) {
    benchmark::RegisterBenchmark("BM_ListFiles", BM_ListFiles)
        ->Arg(size)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HeadlessRun", BM_HeadlessRun)
        ->Arg(size)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
  }
}

// Keeps the figures the summary table needs: each benchmark's time per
// iteration (the median where it was repeated) and its counters.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool repeated = run.repetitions > 1;
      if (repeated && !(run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")) {
        continue;
      }
      const std::string name = run.run_name.function_name + "/" + run.run_name.args;
      figures[name]["ms"] = run.GetAdjustedRealTime();
      for (const auto& [counter, value] : run.counters) figures[name][counter] = value;
    }
  }
  std::map<std::string, std::map<std::string, double>> figures;
};

// Peak resident memory, in KiB, of this process so far.
long PeakKilobytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  long peak = -1;
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1) break;
  }
  if (status != nullptr) std::fclose(status);
  return peak;
}

// Peak resident memory, in KiB, of a fresh process that lists the folder and
// runs over it; "-" for a process that only starts.
long PeakKilobytesOfRun(const std::string& folder_text) {
  char exe[4096];
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return -1;
  exe[length] = '\0';
  const std::string command = std::string(exe) + " --peak-run '" + folder_text + "'";
  std::FILE* child = popen(command.c_str(), "r");
  long peak = -1;
  if (child != nullptr && std::fscanf(child, "%ld", &peak) != 1) peak = -1;
  if (child != nullptr) pclose(child);
  return peak;
}

int PeakRunChild(const std::string& folder_text) {
  PosixFileSystem files;
  HeadlessWindow window;
  if (folder_text != "-") {
    window.folder_text = folder_text;
    window.entries = ListFiles(files, folder_text);
    RunConversion(window, files);
  }
  std::printf("%ld\n", PeakKilobytes());
  return 0;
}

void PrintSummary(RecordingReporter& reporter) {
  std::printf("\n%8s %9s %9s %9s %9s %9s %9s %11s\n", "files", "list ms", "bare ms", "+lookup",
              "run ms", "run/bare", "run/+lkp", "peak KiB");
  for (const int count : kFolderSizes) {
    const std::string args = std::to_string(count);
    auto& list = reporter.figures["BM_ListFiles/" + args];
    auto& run = reporter.figures["BM_HeadlessRun/" + args];
    if (list.empty() || run.empty()) continue;
    LegacyFolder& folder = FolderOf(count);
    const long peak = PeakKilobytesOfRun(folder.Text());
    folder.Restore();
    std::printf("%8d %9.1f %9.1f %9.1f %9.1f %9.2f %9.2f %11ld\n", count, list["ms"],
                run["bare_ms"], run["lookup_ms"], run["ms"], run["ms"] / run["bare_ms"],
                run["ms"] / run["lookup_ms"], peak);
  }
  std::printf(
      "run: the conversion run with its relisting, median of %d; bare: one readdir pass\n"
      "and a renameat2 a file in readdir order, timed beside it; +lookup: and an fstatat\n"
      "a file.\n"
      "peak: a fresh process that lists the folder and runs over it; one that only\n"
      "starts peaks at %ld KiB.\n",
      kRepetitions, PeakKilobytesOfRun("-"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peak-run") == 0) return PeakRunChild(argv[2]);

  benchmark::Initialize(&argc, argv);
  RegisterFolderBenchmarks();
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  return 0;
}
