// The concurrent-save trial: runs convert a folder on bindfs while an editor
// saves atomically (a new file written aside, renamed over the name) onto the
// very name being converted, once a name, at a random instant of its rename.
// Every saved version must be on disk afterwards, under some name.
// Usage: save_trial [NAMES [ROUNDS]]   (needs /dev/fuse and bindfs)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "LegacyLetterRule.h"
#include "ConversionRun.h"
#include "FolderListing.h"
#include "MountedFolder.h"
#include "PosixFileSystem.h"
#include "RecordingWindow.h"

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::MountedFolder;
using testing_support::TempFolder;

// Saves onto one name at a time, at the moment it is given.
class Editor {
 public:
  explicit Editor(const MountedFolder& mount) : mount_(mount), thread_([this] { Loop(); }) {}
  ~Editor() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // Saves contents onto name at when, once the previous save is done.
  void Save(const std::string& name, const std::string& contents, Clock::time_point when) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !pending_; });
    name_ = name;
    contents_ = contents;
    when_ = when;
    pending_ = true;
    changed_.notify_all();
  }

  // Waits for the last save; the number of saves that took.
  int Finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !pending_; });
    return saved_;
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return pending_ || stop_; });
      if (stop_) return;
      lock.unlock();
      while (Clock::now() < when_) {
      }
      const std::string temporary = mount_.Path("editor-save.tmp");
      std::ofstream(temporary, std::ios::binary) << contents_;
      const bool saved = rename(temporary.c_str(), mount_.Path(name_).c_str()) == 0;
      lock.lock();
      saved_ += saved;
      pending_ = false;
      changed_.notify_all();
    }
  }

  const MountedFolder& mount_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string name_, contents_;
  Clock::time_point when_;
  bool pending_ = false;
  bool stop_ = false;
  int saved_ = 0;
  std::thread thread_;
};

std::string LegacyName(int index) {
  return std::string{static_cast<char>(0x80 + index / 16), static_cast<char>(0xA0 + index % 16)} +
         ".txt";
}

void FillFolder(const MountedFolder& mount, int names) {
  for (int i = 0; i < names; ++i) {
    std::ofstream(mount.Path(LegacyName(i)), std::ios::binary) << "original " << i;
  }
}

// Every file's contents in folder, hidden ones too, with how often each is there.
std::map<std::string, int> ContentsIn(const std::string& folder) {
  std::map<std::string, int> contents;
  for (const auto& [name, inode] : TempFolder::NamesWithInodesIn(folder)) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    ++contents[std::string(std::istreambuf_iterator<char>(in), {})];
  }
  return contents;
}

}  // namespace

int main(int argc, char** argv) {
  const int names = argc > 1 ? std::atoi(argv[1]) : 100;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 1;
  std::mt19937 random(21);
  int contested = 0, saved = 0, lost = 0, aside = 0;
  for (int round = 0; round < rounds; ++round) {
    MountedFolder mount(MountedFolder::Kind::kBindfs);
    if (!mount.Unavailable().empty()) {
      std::fprintf(stderr, "bindfs cannot be mounted: %s\n", mount.Unavailable().c_str());
      return 77;
    }
    platform::PosixFileSystem file_system;
    // The trial is of the rename chain: every short DOS name is to be renamed.
    const testing_support::LegacyLetterRule legacy_letters;
    conversion::RecordingWindow window;
    window.folder_text = mount.Text();

    // How long one file's rename takes here, uncontested.
    FillFolder(mount, names);
    window.entries = conversion::ListFiles(file_system, mount.Text());
    const Clock::time_point start = Clock::now();
    conversion::RunConversion(window, file_system, legacy_letters);
    const auto per_file = (Clock::now() - start) / names;
    for (const auto& [name, inode] : TempFolder::NamesWithInodesIn(mount.Path(""))) {
      unlink(mount.Path(name).c_str());
    }

    FillFolder(mount, names);
    window.entries = conversion::ListFiles(file_system, mount.Text());
    std::map<std::string, int> saved_versions;
    {
      Editor editor(mount);
      const conversion::EntryList listed = window.entries;
      std::size_t next = 0;
      // Before each rename: a save onto that name, somewhen within it.
      window.on_events = [&] {
        if (next == listed.size()) return;
        const std::string version = "saved " + std::to_string(round) + "-" + std::to_string(next);
        std::uniform_int_distribution<long> offset(0, per_file.count() * 3 / 2);
        editor.Save(std::string(listed[next++]), version, Clock::now() + Clock::duration(offset(random)));
        saved_versions[version] = 1;
      };
      conversion::RunConversion(window, file_system, legacy_letters);
      saved += editor.Finish();
      contested += static_cast<int>(next);
    }
    const std::map<std::string, int> after = ContentsIn(mount.FreshView());
    for (const auto& [version, count] : saved_versions) lost += after.count(version) == 0;
    for (const auto& [name, inode] : TempFolder::NamesWithInodesIn(mount.FreshView())) {
      aside += name.rfind(".zamblix-aside-", 0) == 0;
    }
    std::printf("round %d: %d names, %.0f us a rename uncontested\n", round + 1, names,
                std::chrono::duration<double, std::micro>(per_file).count());
  }
  std::printf(
      "contested names: %d, saves that took: %d, saved versions lost: %d, "
      "left under a private name: %d\n",
      contested, saved, lost, aside);
  return lost == 0 ? 0 : 1;
}
