// The window reduced to its state: what a conversion run needs, nothing on screen.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "RunWindow.h"

namespace bench {

class HeadlessWindow final : public conversion::RunWindow {
 public:
  int EntryCount() override { return static_cast<int>(entries.size()); }
  std::string Entry(int index) override { return entries[index]; }
  std::string FolderText() override { return folder_text; }
  void SetProgressMax(int maximum) override { progress_max = maximum; }
  void StepProgress() override { ++progress_position; }
  void SetProgressPosition(int position) override { progress_position = position; }
  void ClearFiles() override { std::vector<std::string>().swap(entries); }
  void FillFiles(std::vector<std::string> new_entries) override {
    entries = std::move(new_entries);
  }
  void ProcessPendingEvents() override {}
  bool CloseRequested() override { return false; }
  void PlayInformationSound() override {}

  std::string folder_text;
  std::vector<std::string> entries;
  int progress_max = 100;
  int progress_position = 0;
};

}  // namespace bench
