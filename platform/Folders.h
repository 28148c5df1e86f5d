// The folders of the file system, as a folder picker asks about them. Each
// backend's file system gives them; the program hands the system's to the
// dialogs (widgets::UseFolders), so that the window classes reach the file
// system through this port alone.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The separator between a path's folders on this system.
extern const char kPathDelimiter;

// Looks at folders and keeps nothing: asking never changes which folder a
// file system listed last, so browsing leaves a run's folder as it was.
class Folders {
 public:
  virtual ~Folders() = default;

  // True when path, a path's bytes, names an existing folder.
  virtual bool NamesExistingFolder(const std::string& path) = 0;

  // The folders folder_text holds, in the order files are listed in, each as
  // its bare name; hidden ones only when asked for.
  virtual std::vector<std::string> ListFolders(const std::string& folder_text,
                                               bool with_hidden = false) = 0;
};

}  // namespace platform
