// Speed of the conversion over real folders of legacy names, each figure beside
// the bare system calls the same work needs (one readdir pass, one renameat2 a
// file), with the ratio and the run's peak memory printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SystemFileSystem.h"
#include "BenchSupport.h"
#include "ConversionRun.h"
#include "FolderListing.h"
#include "HeadlessWindow.h"
#include "NameMapping.h"
#include "PosixFileSystem.h"

namespace {

using bench::FolderOf;
using bench::HeadlessWindow;
using bench::LegacyFolder;
using bench::PeakKilobytes;
using bench::PeakKilobytesOfChild;
using bench::RecordingReporter;
using conversion::ConvertName;
using conversion::ListFiles;
using conversion::RunConversion;
using platform::PosixFileSystem;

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

// The run timed, with the bare loops timed beside it in every iteration, so
// all three meet the folder in the same state and the same machine load.
void BM_HeadlessRun(benchmark::State& state) {
  const LegacyFolder& folder = FolderOf(static_cast<int>(state.range(0)));
  PosixFileSystem files;
  HeadlessWindow window;
  bench::TimeRunBesideBareLoops(
      state, folder,
      [&] {
        window.folder_text = folder.Text();
        window.FillFiles(ListFiles(files, folder.Text()));
      },
      [&] { RunConversion(window, files, platform::SystemNameRule()); });
}

constexpr int kFolderSizes[] = {1'000, 10'000, 100'000, 1'000'000};
constexpr int kRepetitions = 5;

// A run over a million files takes most of a minute with its bare loops and
// restores: once is enough there.
int RepetitionsFor(int size) { return size >= 1'000'000 ? 1 : kRepetitions; }

void RegisterFolderBenchmarks() {
  for (const int size : kFolderSizes) {
    benchmark::RegisterBenchmark("BM_ListFiles", BM_ListFiles)
        ->Arg(size)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HeadlessRun", BM_HeadlessRun)
        ->Arg(size)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Repetitions(RepetitionsFor(size))
        ->ReportAggregatesOnly(true);
  }
}

int PeakRunChild(const std::string& folder_text) {
  PosixFileSystem files;
  HeadlessWindow window;
  if (folder_text != "-") {
    window.folder_text = folder_text;
    window.FillFiles(ListFiles(files, folder_text));
    RunConversion(window, files, platform::SystemNameRule());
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
    const long peak = PeakKilobytesOfChild("--peak-run '" + folder.Text() + "'");
    folder.Restore();
    std::printf("%8d %9.1f %9.1f %9.1f %9.1f %9.2f %9.2f %11ld\n", count, list["ms"],
                run["bare_ms"], run["lookup_ms"], run["ms"], run["ms"] / run["bare_ms"],
                run["ms"] / run["lookup_ms"], peak);
  }
  std::printf(
      "run: the conversion run with its relisting, median of %d (one run at a million\n"
      "files); bare: one readdir pass\n"
      "and a renameat2 a file in readdir order, timed beside it; +lookup: and an fstatat\n"
      "a file.\n"
      "peak: a fresh process that lists the folder and runs over it; one that only\n"
      "starts peaks at %ld KiB.\n",
      kRepetitions, PeakKilobytesOfChild("--peak-run -"));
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
