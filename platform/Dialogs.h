// The system's message box, folder picker and sounds, behind one interface so
// that tests can answer them instead of a person.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Folders.h"
#include "NameRule.h"

namespace widgets {

class TForm;

// Message box types, in the system's vocabulary.
inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbIconWarning = 0x30;
inline constexpr unsigned kMbIconInformation = 0x40;
// The button a message box returns for OK.
inline constexpr int kIdOk = 1;

class SystemDialogs {
 public:
  virtual ~SystemDialogs() = default;

  // Shows a message box, returning the button pressed once it is dismissed.
  // An owner stays open beneath it and takes no input meanwhile; a box with no
  // owner blocks its caller alone. Texts are ANSI byte strings.
  virtual int MessageBox(const TForm* owner, const std::string& text, const std::string& caption,
                         unsigned type) = 0;

  // The browse-for-folder dialog, titled title, with start_folder (a path's
  // bytes, or empty) selected; the chosen folder's path, or nothing when
  // the user cancels, the dialog cannot open, or no path in the program's
  // bytes names the chosen folder exactly (a message then says why).
  virtual std::optional<std::string> BrowseForFolder(const std::string& title,
                                                     const std::string& start_folder) = 0;

  // Plays the system's sound for a message box of the given type.
  virtual void MessageBeep(unsigned type) = 0;
};

// A file name as a message box's text holds it, among the other words: on
// Linux a legacy name becomes the UTF-8 of the reading the window shows for
// it, which a text mixing it with UTF-8 words would not get; elsewhere it
// stays as it is.
std::string ShownName(std::string_view name);

// Hands the dialogs the folders they look in, the system's
// (platform::SystemFolders()), before the first of them opens.
void UseFolders(platform::Folders& folders);

// Hands the dialogs the naming rule the window converts by, which reads the
// legacy folder names they show as the words those likely are. Without one,
// a legacy name shows as its bytes read.
void UseNameRule(const conversion::NameRule& name_rule);

// The dialogs in use: the system's own, unless replaced.
SystemDialogs& Dialogs();
// Puts replacement in place of the system's dialogs; nullptr restores them.
void ReplaceDialogs(SystemDialogs* replacement);

// The folder picker. Empties folder first when it names no existing folder,
// then opens the browse dialog, titled caption, at it; when the user chooses a
// folder, stores its path in folder and returns true.
bool SelectDirectory(const std::string& caption, std::string& folder);


}  // namespace widgets
