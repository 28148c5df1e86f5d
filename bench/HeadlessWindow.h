// The window reduced to its state: what a conversion run needs, nothing on screen.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "RunWindow.h"

namespace bench {

// RunConversion drives this through RunWindow; the caller sets folder_text and calls FillFiles
// first, as Browse would.
class HeadlessWindow final : public conversion::RunWindow {
 public:
  // Shares the list without copying it. ClearFiles and FillFiles put a new list in place and leave
  // the old one unchanged, so a holder can go on reading it.
  std::shared_ptr<const conversion::EntryList> Entries() override { return entries; }
  std::string FolderText() override { return folder_text; }
  void SetProgressMax(int maximum) override { progress_max = maximum; }
  void StepProgress() override { ++progress_position; }
  void SetProgressPosition(int position) override { progress_position = position; }
  void ClearFiles() override { entries = std::make_shared<const conversion::EntryList>(); }
  void FillFiles(conversion::EntryList new_entries) override {
    entries = std::make_shared<const conversion::EntryList>(std::move(new_entries));
  }
  void ProcessPendingEvents() override {}
  // No user can ask to close, so a run gets no stop request from here.
  bool CloseRequested() override { return false; }
  void PlayInformationSound() override {}

  std::string folder_text;
  std::shared_ptr<const conversion::EntryList> entries =
      std::make_shared<const conversion::EntryList>();
  int progress_max = 100;
  int progress_position = 0;
};

}  // namespace bench
