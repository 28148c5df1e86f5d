// The system's message box, the shell's browse-for-folder dialog and the
// message sounds, through the ANSI interface.
#include <windows.h>
// shlobj.h needs windows.h before it.
#include <shlobj.h>
// windows.h names MessageBoxA MessageBox, which would rename the method below.
#undef MessageBox

#include "Dialogs.h"
#include "NativeDialogs.h"
#include "Win32Forms.h"

namespace widgets {

const char kPathDelimiter = '\\';

bool NamesExistingFolder(const std::string& folder) {
  if (folder.empty()) return false;
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

// Selects the start folder once the dialog has built its tree.
int CALLBACK OnBrowseEvent(HWND dialog, UINT event, LPARAM, LPARAM start_folder) {
  if (event == BFFM_INITIALIZED && start_folder != 0) {
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, start_folder);
  }
  return 0;
}

BOOL CALLBACK EnableThreadWindow(HWND window, LPARAM enable) {
  EnableWindow(window, static_cast<BOOL>(enable));
  return TRUE;
}

// Disables the thread's other windows while it lives, as a modal dialog does.
class ModalScope {
 public:
  ModalScope() { EnumThreadWindows(GetCurrentThreadId(), EnableThreadWindow, FALSE); }
  ~ModalScope() { EnumThreadWindows(GetCurrentThreadId(), EnableThreadWindow, TRUE); }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
};

class SystemDialogsWin32 final : public SystemDialogs {
 public:
  int MessageBox(const std::string& text, const std::string& caption, unsigned type) override {
    return ::MessageBoxA(nullptr, text.c_str(), caption.c_str(), type);
  }

  std::optional<std::string> BrowseForFolder(const std::string& title,
                                             const std::string& start_folder) override {
    const HWND active = GetActiveWindow();
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<std::string> chosen;
    {
      ModalScope modal;
      BROWSEINFOA browse = {};
      browse.hwndOwner = ApplicationWindow();
      browse.lpszTitle = title.c_str();
      browse.ulFlags = BIF_RETURNONLYFSDIRS;
      browse.lpfn = OnBrowseEvent;
      browse.lParam = start_folder.empty() ? 0 : reinterpret_cast<LPARAM>(start_folder.c_str());
      if (LPITEMIDLIST item = SHBrowseForFolderA(&browse)) {
        char path[MAX_PATH];
        if (SHGetPathFromIDListA(item, path)) chosen = path;
        CoTaskMemFree(item);
      }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    if (active != nullptr) SetActiveWindow(active);
    return chosen;
  }

  void MessageBeep(unsigned type) override { ::MessageBeep(type); }
};

}  // namespace

SystemDialogs& NativeDialogs() {
  static SystemDialogsWin32 native_dialogs;
  return native_dialogs;
}

}  // namespace widgets
