// Legacy-name folders, their bare loops, timing and memory for the benchmarks.
#include "BenchSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>

#include "DosNames.h"

namespace bench {

std::string LegacyName(int index) {
  // Words in the DOS layout (MIK), numbered: Договор, Сметка, Писмо, Фактура, Отчет.
  static const char* const kWords[] = {"\x84\xAE\xA3\xAE\xA2\xAE\xB0", "\x91\xAC\xA5\xB2\xAA\xA0",
                                       "\x8F\xA8\xB1\xAC\xAE", "\x94\xA0\xAA\xB2\xB3\xB0\xA0",
                                       "\x8E\xB2\xB7\xA5\xB2"};
  // The word repeats every five indexes, but the whole index follows it, so names stay distinct:
  // index 7 takes the third word (7 % 5 = 2) and ends in " 7.txt".
  return kWords[index % std::size(kWords)] + (" " + std::to_string(index)) + ".txt";
}

namespace {

double MillisecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

void AddLegacyFiles(int folder, int count) {
  for (int i = 0; i < count; ++i) {
    close(openat(folder, LegacyName(i).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  }
}

std::string MakeLegacyFilesFolder(int count) {
  // mkdtemp writes the chosen name over the six X's, so this has to be a writable array.
  char pattern[] = "/tmp/zamblix-bench-XXXXXX";
  const std::string path = mkdtemp(pattern);
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  AddLegacyFiles(folder, count);
  close(folder);
  return path;
}

// Works out every new name up front, so that the timed loops pay for a table lookup but not for
// the conversion. The renames are made relative to fd_, open until destruction.
LegacyFolder::LegacyFolder(int file_count) {
  char pattern[] = "/tmp/zamblix-bench-XXXXXX";
  path_ = mkdtemp(pattern);
  fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < file_count; ++i) {
    const std::string legacy = LegacyName(i);
    close(openat(fd_, legacy.c_str(), O_CREAT | O_WRONLY, 0644));
    converted_.emplace(legacy, Utf8OfDosName(legacy));
  }
}

LegacyFolder::~LegacyFolder() {
  close(fd_);
  std::filesystem::remove_all(path_);
}

// Collects the names before the first rename, since renaming during readdir could bring a file up
// again under its new name. Names missing from converted_ are passed over, and RENAME_NOREPLACE
// leaves a file as it is when its new name is taken.
void LegacyFolder::BareConversion(bool lookup) const {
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

// Counts entries unfiltered, "." and ".." included, so 1,000 files usually give 1,002.
int LegacyFolder::BareListing() const {
  int count = 0;
  DIR* dir = opendir(path_.c_str());
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

// Goes by the table, not the folder's listing, so it also undoes a timed run's renames where that
// run chose the same names. A file already under its legacy name stays put, as the rename finds no
// source.
void LegacyFolder::Restore() const {
  for (const auto& [legacy, converted] : converted_) {
    renameat2(fd_, converted.c_str(), fd_, legacy.c_str(), RENAME_NOREPLACE);
  }
}

LegacyFolder& FolderOf(int file_count) {
  static std::map<int, std::unique_ptr<LegacyFolder>> folders;
  auto& folder = folders[file_count];
  if (!folder) folder = std::make_unique<LegacyFolder>(file_count);
  return *folder;
}

void TimeRunBesideBareLoops(benchmark::State& state, const LegacyFolder& folder,
                            const std::function<void()>& prepare,
                            const std::function<void()>& run) {
  double bare_ms = 0;
  double lookup_ms = 0;
  for (auto _ : state) {
    bare_ms += MillisecondsOf([&] { folder.BareConversion(/*lookup=*/false); });
    // Untimed; without it the next loop would meet converted names, find none of them in its table
    // and rename nothing.
    folder.Restore();
    lookup_ms += MillisecondsOf([&] { folder.BareConversion(/*lookup=*/true); });
    folder.Restore();
    prepare();
    state.SetIterationTime(MillisecondsOf(run) / 1000);
    folder.Restore();
  }
  // Divides each sum by the iteration count: 30 ms over 3 iterations is reported as 10.
  const auto average = benchmark::Counter::kAvgIterations;
  state.counters["bare_ms"] = benchmark::Counter(bare_ms, average);
  state.counters["lookup_ms"] = benchmark::Counter(lookup_ms, average);
}

void TimeListingBesideBareListing(benchmark::State& state, const LegacyFolder& folder,
                                  const std::function<void()>& list) {
  double readdir_ms = 0;
  for (auto _ : state) {
    readdir_ms += MillisecondsOf([&] { benchmark::DoNotOptimize(folder.BareListing()); });
    state.SetIterationTime(MillisecondsOf(list) / 1000);
  }
  state.counters["readdir_ms"] = benchmark::Counter(readdir_ms, benchmark::Counter::kAvgIterations);
}

// VmHWM is the high-water mark of the whole process and does not drop when memory is freed, so
// measuring one workload takes a fresh process, as in PeakKilobytesOfChild. Gives -1 if the figure
// cannot be read.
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

long PeakKilobytesOfChild(const std::string& arguments) {
  char exe[4096];
  // readlink adds no terminator, so one byte is held back for it.
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return -1;
  exe[length] = '\0';
  std::FILE* child = popen((std::string(exe) + " " + arguments).c_str(), "r");
  if (child == nullptr) return -1;
  long peak = -1;
  if (std::fscanf(child, "%ld", &peak) != 1) peak = -1;
  pclose(child);
  return peak;
}

void RecordingReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    const bool repeated = run.repetitions > 1;
    // A repeated benchmark is kept by its median alone; its other runs and aggregates would
    // overwrite the same key.
    if (repeated && !(run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")) {
      continue;
    }
    const std::string name = run.run_name.function_name + "/" + run.run_name.args;
    // The time comes in the unit the benchmark was registered with, so it is milliseconds only
    // under kMillisecond.
    figures[name]["ms"] = run.GetAdjustedRealTime();
    for (const auto& [counter, value] : run.counters) figures[name][counter] = value;
  }
}

}  // namespace bench
