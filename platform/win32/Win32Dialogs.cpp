// The system's message box, the shell's browse-for-folder dialog and the
// message sounds. The dialog works in UTF-16 and hands back a folder only by
// a path the program's bytes spell exactly, whatever its length.
#include <windows.h>
// shlobj.h needs windows.h before it.
#include <shlobj.h>
#include <shlwapi.h>
// windows.h names MessageBoxA MessageBox, which would rename the method below.
#undef MessageBox

#include <vector>

#include "AnsiText.h"
#include "Dialogs.h"
#include "Forms.h"
#include "NativeDialogs.h"
#include "Win32Forms.h"
#include "WindowClasses.h"

namespace widgets {

std::string ShownName(std::string_view name) { return std::string(name); }

namespace {

// What the browse dialog's callback needs once the dialog is up.
struct BrowseStart {
  PCIDLIST_ABSOLUTE folder;  // selected in the tree; nullptr for none
  HWND over;                 // the window to centre on; nullptr for none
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
  const int width = dialog_bounds.right - dialog_bounds.left;
  const int height = dialog_bounds.bottom - dialog_bounds.top;
  const TRect placed =
      KeptOnWorkArea({(window_bounds.left + window_bounds.right - width) / 2,
                      (window_bounds.top + window_bounds.bottom - height) / 2, width, height},
                     {work.left, work.top, work.right - work.left, work.bottom - work.top});
  SetWindowPos(dialog, nullptr, placed.left, placed.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Places the dialog and selects the start folder once it has built its tree.
int CALLBACK OnBrowseEvent(HWND dialog, UINT event, LPARAM, LPARAM data) {
  if (event != BFFM_INITIALIZED) return 0;
  const auto* start = reinterpret_cast<const BrowseStart*>(data);
  if (start->over != nullptr) CentreOver(dialog, start->over);
  if (start->folder != nullptr) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, FALSE, reinterpret_cast<LPARAM>(start->folder));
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

// The file-system path of item, whole: the shell's own answer while it is
// shorter than MAX_PATH - 1 characters, as some shells cut a longer one there;
// else its parent's whole path and its own name in its parent. Nothing for an
// item that is no file-system folder.
std::optional<std::wstring> WholePathOf(PCIDLIST_ABSOLUTE item) {
  PWSTR path = nullptr;
  if (FAILED(SHGetNameFromIDList(item, SIGDN_FILESYSPATH, &path))) return std::nullopt;
  std::wstring whole = path;
  CoTaskMemFree(path);
  if (whole.size() < MAX_PATH - 1) return whole;

  PIDLIST_ABSOLUTE parent_item = ILClone(item);
  if (parent_item == nullptr || !ILRemoveLastID(parent_item)) {
    CoTaskMemFree(parent_item);
    return std::nullopt;
  }
  std::optional<std::wstring> parent = WholePathOf(parent_item);
  CoTaskMemFree(parent_item);
  IShellFolder* parent_folder = nullptr;
  PCUITEMID_CHILD child = nullptr;
  if (!parent || FAILED(SHBindToParent(item, __uuidof(IShellFolder),
                                       reinterpret_cast<void**>(&parent_folder), &child))) {
    return std::nullopt;
  }
  STRRET parsing;
  PWSTR name = nullptr;
  const bool named = SUCCEEDED(parent_folder->GetDisplayNameOf(
                         child, SHGDN_INFOLDER | SHGDN_FORPARSING, &parsing)) &&
                     SUCCEEDED(StrRetToStrW(&parsing, child, &name));
  parent_folder->Release();
  if (!named) return std::nullopt;
  whole = *parent;
  if (!whole.ends_with(L'\\')) whole += L'\\';
  whole += name;
  CoTaskMemFree(name);
  return whole;
}

bool SameFolder(std::wstring a, std::wstring b) {
  for (std::wstring* path : {&a, &b}) {
    if (!path->ends_with(L'\\')) *path += L'\\';
  }
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The shell's item for folder, when the shell's reading of its path is that
// very folder; else the nearest folder above it for which it is, since the
// shell trims a trailing dot or space and may not reach a long path, and the
// picker must not open at a namesake. nullptr for none.
PIDLIST_ABSOLUTE ItemAtOrAbove(std::wstring folder) {
  while (!folder.empty()) {
    if (folder.size() > 3 && folder.ends_with(L'\\')) folder.pop_back();
    PIDLIST_ABSOLUTE item = nullptr;
    if (SUCCEEDED(SHParseDisplayName(folder.c_str(), nullptr, &item, 0, nullptr))) {
      // Read back as the program spells it: a folder text may be a short path.
      const std::optional<std::wstring> read = WholePathOf(item);
      const std::optional<std::string> spelt =
          read ? platform::ExactFolderPath(*read) : std::nullopt;
      if (spelt && SameFolder(platform::ToWideExact(*spelt).value_or(L""), folder)) return item;
      CoTaskMemFree(item);
    }
    const std::size_t separator = folder.find_last_of(L'\\');
    if (separator == std::wstring::npos || folder.size() <= 3) break;
    folder.resize(separator + 1);
  }
  return nullptr;
}

// Says why folder cannot be used, in a box owned by the form the picker was
// opened from (owner), so that it stays over that form and nothing else there
// takes the keys meanwhile.
void Refuse(HWND owner, const std::wstring& folder, const std::string& reason) {
  const TForm* form = owner != nullptr && IsForm(owner) ? StateOf(owner)->form : nullptr;
  Dialogs().MessageBox(form,
                       "The folder " + platform::ToAnsiShown(folder) + " cannot be used, " + reason,
                       Application->Title(), MB_OK | MB_ICONWARNING);
}

// The chosen folder by a path the program's bytes spell exactly, ending in its
// separator as a character of its own (in a double-byte code page the last
// byte of a name can be 0x5C), so that no look-alike folder (one with e where
// the chosen one has an accented e), none named as its path cut short, and no
// file beside it is ever listed or converted in its place. Without one,
// nothing, as if the user had cancelled, and a message that says why.
std::optional<std::string> ExactPathOrRefusal(PCIDLIST_ABSOLUTE item, HWND owner) {
  const std::optional<std::wstring> folder = WholePathOf(item);
  if (!folder) return std::nullopt;  // no file-system folder: the picker offers none
  std::wstring with_separator = *folder;
  if (!with_separator.ends_with(L'\\')) with_separator += L'\\';
  // Taken as it stands, so that a name the system would trim is that folder's.
  const std::optional<std::string> exact = platform::ExactFolderPath(with_separator);
  const std::optional<std::wstring> as_it_stands =
      exact ? platform::ToWidePath(*exact) : std::nullopt;
  const DWORD attributes =
      GetFileAttributesW(as_it_stands ? as_it_stands->c_str() : folder->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    Refuse(owner, *folder, "as it no longer exists.");
    return std::nullopt;
  }
  if (!exact) {
    Refuse(owner, *folder,
           "because its name has characters that the language for non-Unicode programs cannot "
           "spell.");
  }
  return exact;
}

class SystemDialogsWin32 final : public SystemDialogs {
 public:
  int MessageBox(const TForm* owner, const std::string& text, const std::string& caption,
                 unsigned type) override {
    return ::MessageBoxW(owner != nullptr ? HandleOf(*owner) : nullptr,
                         platform::ToWideShown(text).c_str(),
                         platform::ToWideShown(caption).c_str(), type);
  }

  std::optional<std::string> BrowseForFolder(const std::string& title,
                                             const std::string& start_folder) override {
    const HWND active = GetActiveWindow();
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    PIDLIST_ABSOLUTE item = nullptr;
    {
      const HWND owner = ApplicationWindow();
      ModalScope modal(owner);
      const std::wstring wide_title = platform::ToWideExact(title).value_or(L"");
      const std::optional<std::wstring> wide_start = platform::ToWideExact(start_folder);
      PIDLIST_ABSOLUTE start_item =
          wide_start && !wide_start->empty() ? ItemAtOrAbove(*wide_start) : nullptr;
      BROWSEINFOW browse = {};
      browse.hwndOwner = owner;
      browse.lpszTitle = wide_title.c_str();
      browse.ulFlags = BIF_RETURNONLYFSDIRS;
      const BrowseStart start = {start_item, active};
      browse.lpfn = OnBrowseEvent;
      browse.lParam = reinterpret_cast<LPARAM>(&start);
      item = SHBrowseForFolderW(&browse);
      CoTaskMemFree(start_item);
    }
    if (active != nullptr) SetActiveWindow(active);
    std::optional<std::string> chosen;
    if (item != nullptr) {
      chosen = ExactPathOrRefusal(item, active);
      CoTaskMemFree(item);
    }
    if (SUCCEEDED(com)) CoUninitialize();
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
