// A RunWindow that holds its state in plain members and logs what the run did,
// with a hook standing in for whatever the user does while events are handled.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EntryList.h"
#include "FileSystem.h"
#include "FolderListing.h"
#include "RunWindow.h"

namespace conversion {

class RecordingWindow final : public RunWindow {
 public:
  // A copy, so that the hook may change the entries while the run holds these.
  std::shared_ptr<const EntryList> Entries() override {
    return std::make_shared<const EntryList>(entries);
  }
  std::string FolderText() override { return folder_text; }
  bool ListedWhole() override { return listed_whole; }

  void SetProgressMax(int maximum) override {
    progress_max = maximum;
    log.push_back("max " + std::to_string(maximum));
  }
  void StepProgress() override {
    progress_position = std::min(progress_position + 1, progress_max);
    log.push_back("step");
  }
  void SetProgressPosition(int position) override {
    progress_position = position;
    log.push_back("position " + std::to_string(position));
  }
  void ClearFiles() override {
    entries = EntryList();
    log.push_back("clear");
  }
  void FillFiles(EntryList new_entries) override {
    entries = std::move(new_entries);
    log.push_back("fill");
  }
  void ProcessPendingEvents() override {
    log.push_back("events");
    if (on_events) on_events();
  }
  bool CloseRequested() override { return close_requested; }
  void PlayInformationSound() override { log.push_back("sound"); }

  // As Browse leaves the window: the folder's text, and that folder listed.
  // Convert is then RunConversion(window, files, rule).
  void Browse(FileSystem& files, const std::string& text) {
    folder_text = text;
    entries = ListFiles(files, text, &listed_whole);
  }

  bool listed_whole = true;
  std::string folder_text;
  EntryList entries;
  int progress_max = 100;
  int progress_position = 0;
  bool close_requested = false;
  std::function<void()> on_events;
  std::vector<std::string> log;
};

}  // namespace conversion
