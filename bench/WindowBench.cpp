// The conversion run through the real main window (Qt, offscreen) over folders
// of legacy names, beside the bare system calls the same work needs, the
// window's peak memory with a large folder listed, and the file list's keys.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Dialogs.h"
#include "MainU.h"
#include "PosixFileSystem.h"
#include "SystemFileSystem.h"

namespace {

using bench::FolderOf;
using bench::LegacyFolder;

constexpr int kFolderSizes[] = {1'000, 10'000, 100'000, 1'000'000};
constexpr int kRepetitions = 3;

// A run over a million files takes most of a minute with its bare loops and
// restores: once is enough there.
int RepetitionsFor(int size) { return size >= 1'000'000 ? 1 : kRepetitions; }

// The user, as far as a benchmark needs one: picks the given folder, hears nothing.
class BenchDialogs final : public widgets::SystemDialogs {
 public:
  int MessageBox(const widgets::TForm*, const std::string&, const std::string&, unsigned) override {
    return widgets::kIdOk;
  }
  std::optional<std::string> BrowseForFolder(const std::string&, const std::string&) override {
    return folder;
  }
  void MessageBeep(unsigned) override {}

  std::string folder;
};

BenchDialogs dialogs;

// Opens the window on the folder, as Browse does.
void BrowseTo(TfmMain& window, const std::string& folder_text) {
  dialogs.folder = folder_text;
  window.btnBrowseClick();
}

void BM_WindowBrowse(benchmark::State& state) {
  const LegacyFolder& folder = FolderOf(static_cast<int>(state.range(0)));
  platform::PosixFileSystem files;
  TfmMain window(files, platform::SystemNameRule());
  window.Show();
  bench::TimeListingBesideBareListing(state, folder, [&] { BrowseTo(window, folder.Text()); });
}

// Convert, timed, with the bare loops timed beside it in every iteration.
void BM_WindowRun(benchmark::State& state) {
  const LegacyFolder& folder = FolderOf(static_cast<int>(state.range(0)));
  platform::PosixFileSystem files;
  TfmMain window(files, platform::SystemNameRule());
  window.Show();
  bench::TimeRunBesideBareLoops(
      state, folder, [&] { BrowseTo(window, folder.Text()); }, [&] { window.btnConvertClick(); });
}

// Keys in a list of n lines: the caret to the last line and back, a selection
// of the whole list, and its copy, which alone builds the list's text.
void SendKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(target, &press);
}

class ListOfLines {
 public:
  explicit ListOfLines(int count) : window_(files_, platform::SystemNameRule()) {
    window_.Show();
    conversion::EntryList lines;
    for (int i = 0; i < count; ++i) lines.Add("Отчёт за квартал " + std::to_string(i) + ".doc");
    window_.mmFiles.SetLines(std::move(lines));
    window_.mmFiles.SetFocus();
  }
  QWidget* Memo() {
    for (QWidget* widget : QApplication::allWidgets()) {
      if (widget->objectName() == "mmFiles") return widget;
    }
    return nullptr;
  }

 private:
  platform::PosixFileSystem files_;
  TfmMain window_;
};

void BM_ListCaretKeys(benchmark::State& state) {
  ListOfLines list(static_cast<int>(state.range(0)));
  QWidget* memo = list.Memo();
  for (auto _ : state) {
    SendKey(memo, Qt::Key_End, Qt::ControlModifier);
    SendKey(memo, Qt::Key_Up, Qt::NoModifier);
    SendKey(memo, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    SendKey(memo, Qt::Key_Down, Qt::NoModifier);
  }
}

void BM_ListSelectAllAndCopy(benchmark::State& state) {
  ListOfLines list(static_cast<int>(state.range(0)));
  QWidget* memo = list.Memo();
  for (auto _ : state) {
    SendKey(memo, Qt::Key_A, Qt::ControlModifier);
    SendKey(memo, Qt::Key_C, Qt::ControlModifier);
  }
}

void RegisterWindowBenchmarks() {
  for (const int size : kFolderSizes) {
    benchmark::RegisterBenchmark("BM_ListCaretKeys", BM_ListCaretKeys)
        ->Arg(size)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ListSelectAllAndCopy", BM_ListSelectAllAndCopy)
        ->Arg(size)
        ->Unit(benchmark::kMillisecond);
  }
  for (const int size : kFolderSizes) {
    benchmark::RegisterBenchmark("BM_WindowBrowse", BM_WindowBrowse)
        ->Arg(size)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("BM_WindowRun", BM_WindowRun)
        ->Arg(size)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(RepetitionsFor(size))
        ->ReportAggregatesOnly(true);
  }
}

// In a fresh process: the window with the folder of count files listed, then
// converted; prints the peak resident memory in KiB (0 files: the bare window).
int PeakWindowChild(int count) {
  platform::PosixFileSystem files;
  TfmMain window(files, platform::SystemNameRule());
  window.Show();
  if (count > 0) {
    // Only the files: a LegacyFolder's table for its bare loops would count
    // against the window.
    const std::string folder = bench::MakeLegacyFilesFolder(count);
    BrowseTo(window, folder + "/");
    window.btnConvertClick();
    std::filesystem::remove_all(folder);
  }
  std::printf("%ld\n", bench::PeakKilobytes());
  return 0;
}

// Writes the figures the goals are set for to figures_path, a line each, for
// scripts/bench-goals.py to set beside them.
void WriteFigures(bench::RecordingReporter& reporter, const std::string& figures_path) {
  std::FILE* figures = std::fopen(figures_path.c_str(), "a");
  if (figures == nullptr) return;
  auto& run = reporter.figures["BM_WindowRun/100000"];
  if (!run.empty()) std::fprintf(figures, "window_run_ratio %.3f\n", run["ms"] / run["lookup_ms"]);
  auto& browse = reporter.figures["BM_WindowBrowse/1000000"];
  if (!browse.empty()) {
    std::fprintf(figures, "window_browse_ms %.1f\n", browse["ms"]);
    std::fprintf(figures, "window_browse_readdir_ms %.1f\n", browse["readdir_ms"]);
  }
  // Measured by the summary where it timed a million files, else here.
  auto& peak = reporter.figures["peak/1000000"];
  const double peak_kib =
      !peak.empty() ? peak["kib"]
                    : static_cast<double>(bench::PeakKilobytesOfChild("--peak-window 1000000"));
  std::fprintf(figures, "window_peak_kib %.0f\n", peak_kib);
  std::fclose(figures);
}

void PrintSummary(bench::RecordingReporter& reporter) {
  std::printf("\n%8s %10s %10s %9s %9s %9s %9s %9s %11s\n", "files", "browse ms", "readdir ms",
              "bare ms", "+lookup", "run ms", "run/bare", "run/+lkp", "peak KiB");
  for (const int count : kFolderSizes) {
    const std::string args = std::to_string(count);
    auto& browse = reporter.figures["BM_WindowBrowse/" + args];
    auto& run = reporter.figures["BM_WindowRun/" + args];
    if (browse.empty() || run.empty()) continue;
    const long peak = bench::PeakKilobytesOfChild("--peak-window " + args);
    reporter.figures["peak/" + args]["kib"] = static_cast<double>(peak);
    std::printf("%8d %10.1f %10.1f %9.1f %9.1f %9.1f %9.2f %9.2f %11ld\n", count, browse["ms"],
                browse["readdir_ms"], run["bare_ms"], run["lookup_ms"], run["ms"],
                run["ms"] / run["bare_ms"], run["ms"] / run["lookup_ms"], peak);
  }
  std::printf(
      "browse: Browse listing the folder into the window; readdir: one bare readdir pass\n"
      "of the folder, timed beside it. run: Convert through the window, median of %d (one\n"
      "run at a million files); bare: one readdir pass and a renameat2 a file in readdir\n"
      "order, timed beside it; +lookup: and an fstatat a file. peak: a fresh process whose\n"
      "window lists the folder and converts it; the window alone peaks at %ld KiB.\n",
      kRepetitions, bench::PeakKilobytesOfChild("--peak-window 0"));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  widgets::Application->Initialize();
  widgets::UseFolders(platform::SystemFolders());
  widgets::ReplaceDialogs(&dialogs);
  if (argc == 3 && std::strcmp(argv[1], "--peak-window") == 0) {
    return PeakWindowChild(std::atoi(argv[2]));
  }

  // --figures=FILE: also append the figures the goals are set for to FILE.
  std::string figures_path;
  if (argc > 1 && std::strncmp(argv[1], "--figures=", 10) == 0) {
    figures_path = argv[1] + 10;
    argv[1] = argv[0];
    --argc;
    ++argv;
  }
  benchmark::Initialize(&argc, argv);
  RegisterWindowBenchmarks();
  bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  if (!figures_path.empty()) WriteFigures(reporter, figures_path);
  benchmark::Shutdown();
  return 0;
}
