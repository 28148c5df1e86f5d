// What the conversion run needs of the window: its file list, folder field,
// progress bar, event processing and the closing sound.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "EntryList.h"

namespace conversion {

class RunWindow {
 public:
  virtual ~RunWindow() = default;

  // The file list's lines, shared rather than copied: they stay as they are
  // for as long as they are held, whatever the list shows meanwhile.
  virtual std::shared_ptr<const EntryList> Entries() = 0;
  // The folder field's text: the folder with its trailing separator, or empty.
  virtual std::string FolderText() = 0;
  // Whether the listing the file list shows read its folder to the end.
  virtual bool ListedWhole() { return true; }

  // Sets the progress bar's upper end; its lower end stays 0.
  virtual void SetProgressMax(int maximum) = 0;
  // Advances the progress bar by one.
  virtual void StepProgress() = 0;
  virtual void SetProgressPosition(int position) = 0;

  // Removes every line of the file list.
  virtual void ClearFiles() = 0;
  // Replaces the file list's lines with entries, in order.
  virtual void FillFiles(EntryList entries) = 0;
  // The folder is being read again after the run, files_so_far found yet;
  // said now and then while a long listing lasts.
  virtual void Relisting(std::size_t files_so_far) { (void)files_so_far; }

  // Handles the window events waiting, then returns: those the program
  // posted itself at once, the window system's at most a few milliseconds late.
  virtual void ProcessPendingEvents() = 0;
  // True once the user asked the window to close; the run then stops.
  virtual bool CloseRequested() = 0;

  // The system's sound for information messages.
  virtual void PlayInformationSound() = 0;
};

}  // namespace conversion
