// The system's message box, the shell's browse-for-folder dialog and the
// message sounds. The dialog works in UTF-16 and hands back a folder only by
// a path the ANSI code page spells exactly.
#include <windows.h>
// shlobj.h needs windows.h before it.
#include <shlobj.h>
// windows.h names MessageBoxA MessageBox, which would rename the method below.
#undef MessageBox

#include <algorithm>
#include <vector>

#include "AnsiText.h"
#include "Dialogs.h"
#include "Forms.h"
#include "NativeDialogs.h"
#include "Win32Forms.h"

namespace widgets {

const char kPathDelimiter = '\\';

bool NamesExistingFolder(const std::string& folder) {
  const std::optional<std::wstring> wide_folder = platform::ToWideExact(folder);
  if (!wide_folder || wide_folder->empty()) return false;
  const DWORD attributes = GetFileAttributesW(wide_folder->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

// What the browse dialog's callback needs once the dialog is up.
struct BrowseStart {
  const wchar_t* folder;  // selected in the tree; nullptr for none
  HWND over;              // the window to centre on; nullptr for none
};

// Centres dialog on window, kept inside window's monitor's work area: the
// application's window owns the dialog but takes no room on the screen.
void CentreOver(HWND dialog, HWND window) {
  RECT dialog_bounds, window_bounds;
  GetWindowRect(dialog, &dialog_bounds);
  GetWindowRect(window, &window_bounds);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  const LONG width = dialog_bounds.right - dialog_bounds.left;
  const LONG height = dialog_bounds.bottom - dialog_bounds.top;
  const LONG left = std::clamp((window_bounds.left + window_bounds.right - width) / 2, work.left,
                               std::max(work.left, work.right - width));
  const LONG top = std::clamp((window_bounds.top + window_bounds.bottom - height) / 2, work.top,
                              std::max(work.top, work.bottom - height));
  SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Places the dialog and selects the start folder once it has built its tree.
int CALLBACK OnBrowseEvent(HWND dialog, UINT event, LPARAM, LPARAM data) {
  if (event != BFFM_INITIALIZED) return 0;
  const auto* start = reinterpret_cast<const BrowseStart*>(data);
  if (start->over != nullptr) CentreOver(dialog, start->over);
  if (start->folder != nullptr) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start->folder));
  }
  return 0;
}

// Disables the thread's windows while it lives, as a modal dialog does, and
// enables again exactly those it disabled. The dialog's owner is left to the
// dialog, which enables it before it goes, so that the owner, not some other
// program, is activated then.
class ModalScope {
 public:
  explicit ModalScope(HWND dialog_owner) : dialog_owner_(dialog_owner) {
    EnumThreadWindows(GetCurrentThreadId(), Disable, reinterpret_cast<LPARAM>(this));
  }
  ~ModalScope() {
    for (HWND window : disabled_) EnableWindow(window, TRUE);
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  static BOOL CALLBACK Disable(HWND window, LPARAM scope_address) {
    auto& scope = *reinterpret_cast<ModalScope*>(scope_address);
    if (window != scope.dialog_owner_ && IsWindowVisible(window) && IsWindowEnabled(window)) {
      EnableWindow(window, FALSE);
      scope.disabled_.push_back(window);
    }
    return TRUE;
  }

  HWND dialog_owner_;
  std::vector<HWND> disabled_;
};

// The chosen folder by a path the program's bytes spell exactly, so that no
// look-alike folder (one with e where the chosen one has an accented e) is
// ever listed or converted in its place. Without one, nothing, as if the user
// had cancelled, and a message that says why.
std::optional<std::string> ExactPathOrRefusal(const std::wstring& folder) {
  std::optional<std::string> exact = platform::ExactFolderPath(folder);
  if (!exact) {
    Dialogs().MessageBox("The folder " + platform::ToAnsiShown(folder) +
                             " cannot be used, because its name has characters that the "
                             "language for non-Unicode programs cannot spell.",
                         Application->Title(), MB_OK | MB_ICONWARNING);
  }
  return exact;
}

class SystemDialogsWin32 final : public SystemDialogs {
 public:
  int MessageBox(const std::string& text, const std::string& caption, unsigned type) override {
    return ::MessageBoxA(nullptr, text.c_str(), caption.c_str(), type);
  }

  std::optional<std::string> BrowseForFolder(const std::string& title,
                                             const std::string& start_folder) override {
    const HWND active = GetActiveWindow();
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<std::wstring> chosen;
    {
      const HWND owner = ApplicationWindow();
      ModalScope modal(owner);
      const std::wstring wide_title = platform::ToWideExact(title).value_or(L"");
      const std::optional<std::wstring> wide_start = platform::ToWideExact(start_folder);
      BROWSEINFOW browse = {};
      browse.hwndOwner = owner;
      browse.lpszTitle = wide_title.c_str();
      browse.ulFlags = BIF_RETURNONLYFSDIRS;
      const BrowseStart start = {wide_start && !wide_start->empty() ? wide_start->c_str() : nullptr,
                                 active};
      browse.lpfn = OnBrowseEvent;
      browse.lParam = reinterpret_cast<LPARAM>(&start);
      if (LPITEMIDLIST item = SHBrowseForFolderW(&browse)) {
        wchar_t path[MAX_PATH];
        if (SHGetPathFromIDListW(item, path)) chosen = path;
        CoTaskMemFree(item);
      }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    if (active != nullptr) SetActiveWindow(active);
    if (!chosen) return std::nullopt;
    return ExactPathOrRefusal(*chosen);
  }

  void MessageBeep(unsigned type) override { ::MessageBeep(type); }
};

}  // namespace

SystemDialogs& NativeDialogs() {
  static SystemDialogsWin32 native_dialogs;
  return native_dialogs;
}

}  // namespace widgets
