// The main window over Win32, under Wine, driven by messages as the system
// would send them, with the dialogs answered by the test, or the system's own
// dialogs driven by it where their owners are checked.
#include <gtest/gtest.h>
#include <windows.h>
// commctrl.h needs windows.h before it.
#include <commctrl.h>
#include <oleacc.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "AnsiText.h"
#include "MainU.h"
#include "NameRule.h"
#include "NativeDialogs.h"
#include "ScriptedDialogs.h"
#include "SystemFileSystem.h"
#include "Win32FileSystem.h"
#include "Win32Folder.h"
#include "Win32Forms.h"

namespace {

using testing_support::Folder;
using testing_support::ScriptedDialogs;
using Strings = std::vector<std::string>;

struct Found {
  const char* window_class;
  const char* text;  // nullptr matches any
  LONG_PTR style;    // all of these style bits, when not 0
  HWND hwnd = nullptr;
};

BOOL CALLBACK MatchChild(HWND child, LPARAM lparam) {
  auto* wanted = reinterpret_cast<Found*>(lparam);
  char window_class[64];
  char text[256];
  GetClassNameA(child, window_class, sizeof window_class);
  GetWindowTextA(child, text, sizeof text);
  const LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
  if (lstrcmpiA(window_class, wanted->window_class) == 0 &&
      (wanted->text == nullptr || lstrcmpA(text, wanted->text) == 0) &&
      (style & wanted->style) == wanted->style) {
    wanted->hwnd = child;
    return FALSE;
  }
  return TRUE;
}

HWND FindChild(HWND form, const char* window_class, const char* text, LONG_PTR style = 0) {
  Found wanted{window_class, text, style};
  EnumChildWindows(form, MatchChild, reinterpret_cast<LPARAM>(&wanted));
  return wanted.hwnd;
}

// The text assistive technology reads for a control, through the system's
// accessibility layer: its name or its value.
std::string AccessibleText(HWND hwnd, bool value) {
  IAccessible* accessible = nullptr;
  // __uuidof, as the import library's IID_IAccessible resolves to a thunk, not the IID.
  if (FAILED(AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&accessible)))) {
    return "(no accessible object)";
  }
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  const HRESULT result =
      value ? accessible->get_accValue(self, &name) : accessible->get_accName(self, &name);
  accessible->Release();
  if (FAILED(result) || name == nullptr) return value ? "(no value)" : "(no name)";
  std::string text(WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name, -1, text.data(), static_cast<int>(text.size()), nullptr,
                      nullptr);
  SysFreeString(name);
  text.pop_back();  // the terminating zero
  return text;
}

std::string AccessibleName(HWND hwnd) { return AccessibleText(hwnd, false); }

std::string TextOf(HWND hwnd) {
  std::string text(GetWindowTextLengthA(hwnd) + 1, '\0');
  text.resize(GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size())));
  return text;
}

std::string WithoutTrailingBackslash(std::string path) {
  if (path.ends_with('\\')) path.pop_back();
  return path;
}

// The shell's rule for a task-bar button, which Alt+Tab follows too: a visible
// window that asks for one, or a visible unowned window that is no tool window.
bool ShownOnTaskBar(HWND window) {
  const LONG_PTR ex_style = GetWindowLongPtrA(window, GWL_EXSTYLE);
  return IsWindowVisible(window) &&
         ((ex_style & WS_EX_APPWINDOW) != 0 ||
          (GetWindow(window, GW_OWNER) == nullptr && (ex_style & WS_EX_TOOLWINDOW) == 0));
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

// The top-level windows of this thread.
std::vector<HWND> ThreadWindows() {
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// The system's dialog box open on this thread (a message box, the folder
// picker), if any.
HWND ThreadDialog() {
  for (HWND window : ThreadWindows()) {
    char window_class[16];
    GetClassNameA(window, window_class, sizeof window_class);
    if (lstrcmpA(window_class, "#32770") == 0) return window;
  }
  return nullptr;
}

// Runs a function from the message queue, the next time messages are handled:
// during a run, while its first entry is in hand.
class Poster {
 public:
  Poster() {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = Proc;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "ZamblixTestPoster";
    RegisterClassA(&window_class);
    hwnd_ = CreateWindowA("ZamblixTestPoster", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
  }
  ~Poster() { DestroyWindow(hwnd_); }

  void Post(std::function<void()> call) {
    PostMessageA(hwnd_, WM_APP, 0, reinterpret_cast<LPARAM>(new std::function<void()>(call)));
  }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_APP) return DefWindowProcA(hwnd, message, wparam, lparam);
    std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lparam));
    (*call)();
    return 0;
  }

  HWND hwnd_;
};

class Win32WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    widgets::ReplaceDialogs(&dialogs_);
    widgets::Application->Initialize();
    widgets::UseFolders(platform::SystemFolders());
    form_ = std::make_unique<TfmMain>(files_, Rule());
    form_->Show();
    form_hwnd_ = FindWindowA("ZamblixForm", "Quinterel");
    ASSERT_NE(form_hwnd_, nullptr);
    SetForegroundWindow(form_hwnd_);
    browse_ = FindChild(form_hwnd_, "Button", "&Browse");
    convert_ = FindChild(form_hwnd_, "Button", "&Convert");
    about_ = FindChild(form_hwnd_, "Button", "&About");
    exit_ = FindChild(form_hwnd_, "Button", "E&xit");
    memo_ = FindChild(form_hwnd_, "Edit", nullptr, ES_MULTILINE);
    bar_ = FindChild(form_hwnd_, PROGRESS_CLASSA, nullptr);
    for (HWND control : {browse_, convert_, about_, exit_, memo_, bar_}) {
      ASSERT_NE(control, nullptr);
    }
    for (HWND child = GetWindow(form_hwnd_, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      char window_class[16];
      GetClassNameA(child, window_class, sizeof window_class);
      const bool multiline = (GetWindowLongPtrA(child, GWL_STYLE) & ES_MULTILINE) != 0;
      if (lstrcmpiA(window_class, "Edit") == 0 && !multiline) folder_edit_ = child;
    }
    ASSERT_NE(folder_edit_, nullptr);
  }

  void TearDown() override {
    form_.reset();
    widgets::ReplaceDialogs(nullptr);
  }

  // The window is tested with the byte rule, which converts any DOS letter;
  // the system's own rule where which names change is the point.
  virtual const conversion::NameRule& Rule() {
    static const conversion::ByteRule byte_rule;
    return byte_rule;
  }

  void Click(HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }

  // Clicks button, and once the system's dialog it opens exists, hands it to
  // handle from the dialog's own message loop; handle answers false to be
  // handed it again a moment later, and closes it before it answers true. A
  // timer, not a posted message, looks for the dialog: a run that handles
  // every waiting message before its dialog opens would take each one posted
  // anew at once, and use up every look before there is a dialog to see.
  void ClickAndHandleDialog(HWND button, const std::function<bool(HWND dialog)>& handle) {
    static const std::function<bool(HWND dialog)>* handling = nullptr;
    handling = &handle;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR timer, DWORD) {
      const HWND dialog = ThreadDialog();
      if (dialog != nullptr && (*handling)(dialog)) KillTimer(nullptr, timer);
    });
    Click(button);
    KillTimer(nullptr, timer);
    handling = nullptr;
  }

  // A key as the user types it: queued, then handled as the message loop does.
  void Press(WPARAM key, bool alt = false) {
    const HWND target = GetFocus() != nullptr ? GetFocus() : form_hwnd_;
    if (alt) {
      PostMessageA(target, WM_SYSCHAR, key, 1 << 29);
    } else {
      PostMessageA(target, WM_KEYDOWN, key, 1);
      PostMessageA(target, WM_KEYUP, key, 0xC0000001);
    }
    widgets::Application->ProcessMessages();
  }

  void BrowseTo(const std::string& folder) {
    dialogs_.answer = folder;
    Click(browse_);
    dialogs_.answer.reset();
  }

  Strings MemoLines() {
    Strings lines;
    const std::string text = TextOf(memo_);
    std::size_t start = 0;
    while (start <= text.size() && !text.empty()) {
      const std::size_t end = text.find("\r\n", start);
      lines.push_back(text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 2;
    }
    return lines;
  }

  ScriptedDialogs dialogs_;
  platform::Win32FileSystem files_;
  std::unique_ptr<TfmMain> form_;
  Folder folder_;
  Poster poster_;
  HWND form_hwnd_ = nullptr;
  HWND browse_ = nullptr, convert_ = nullptr, about_ = nullptr, exit_ = nullptr;
  HWND folder_edit_ = nullptr, memo_ = nullptr, bar_ = nullptr;
};

TEST_F(Win32WindowTest, StartsEmptyWithFocusOnBrowse) {
  RECT client;
  GetClientRect(form_hwnd_, &client);
  EXPECT_EQ(client.right, 346);
  EXPECT_EQ(client.bottom, 350);
  EXPECT_EQ(TextOf(folder_edit_), "");
  EXPECT_EQ(TextOf(memo_), "");
  EXPECT_EQ(SendMessageA(bar_, PBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(GetFocus(), browse_);
  EXPECT_EQ(GetWindowLongPtrA(form_hwnd_, GWL_STYLE) & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
}

TEST_F(Win32WindowTest, ConvertRenamesAndRefreshesTheList) {
  // Read as Windows-1251 no two of these are a case pair, which this file
  // system would take for one name.
  for (const char* name : {"\x80.txt", "\x85.txt", "\x86.txt", "\x87.txt"}) folder_.AddFile(name);
  BrowseTo(folder_.Text());
  LRESULT bar_at_first_entry = -1;
  poster_.Post([&] { bar_at_first_entry = SendMessageA(bar_, PBM_GETPOS, 0, 0); });
  Click(convert_);
  EXPECT_EQ(bar_at_first_entry, 1);
  EXPECT_EQ(SendMessageA(bar_, PBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(MemoLines(), (Strings{"\xC0.txt", "\xC5.txt", "\xC6.txt", "\xC7.txt"}));
  EXPECT_EQ(folder_.Names(),
            (std::set<std::string>{"\xC0.txt", "\xC5.txt", "\xC6.txt", "\xC7.txt"}));
  EXPECT_EQ(dialogs_.beeps, std::vector<unsigned>{0x40});
}

// A name whose new name is taken stays, and the run ends with a warning box
// the form owns, over the refilled list, that names it and says why.
TEST_F(Win32WindowTest, ARunThatLeftANameReportsItInABoxTheFormOwns) {
  for (const char* name : {"\x80.txt", "\xC0.txt", "\x81.txt"}) folder_.AddFile(name);
  BrowseTo(folder_.Text());
  widgets::ReplaceDialogs(nullptr);
  struct Seen {
    HWND owner;
    bool form_enabled;
    std::string text;
    Strings lines;
  };
  std::optional<Seen> seen;
  ClickAndHandleDialog(convert_, [&](HWND dialog) {
    // A message box's text is the static control of this id.
    seen = Seen{GetWindow(dialog, GW_OWNER), IsWindowEnabled(form_hwnd_) != FALSE,
                TextOf(GetDlgItem(dialog, 0xFFFF)), MemoLines()};
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    return true;
  });

  ASSERT_TRUE(seen.has_value()) << "no report";
  EXPECT_EQ(seen->owner, form_hwnd_);
  EXPECT_FALSE(seen->form_enabled);
  EXPECT_EQ(seen->text,
            "1 file could not be renamed:\r\n\r\n\x80.txt: a file named \xC0.txt already exists");
  EXPECT_EQ(seen->lines, (Strings{"\xC0.txt", "\xC1.txt", "\x80.txt"}));
  EXPECT_EQ(folder_.Names(), (std::set<std::string>{"\x80.txt", "\xC0.txt", "\xC1.txt"}));
}

TEST_F(Win32WindowTest, EnterAndEscReachTheirButtons) {
  Press(VK_RETURN);  // Browse holds the focus and takes Enter itself
  EXPECT_EQ(dialogs_.picker_titles.size(), 1u);
  EXPECT_EQ(GetFocus(), convert_);

  SetFocus(folder_edit_);
  Press(VK_RETURN);  // the edit lets Enter pass to the default button, Convert
  EXPECT_EQ(dialogs_.beeps.size(), 1u);

  Press(VK_ESCAPE);
  EXPECT_FALSE(IsWindowVisible(form_hwnd_));
}

TEST_F(Win32WindowTest, AControlOutlivingItsParentKeepsItsWindow) {
  // The button is declared before the panel it is placed on, so C++ would
  // destroy the panel first: its window must not take the button's with it.
  struct Form : widgets::TForm {
    std::optional<widgets::TButton> button;
    std::optional<widgets::TPanel> panel;
  };
  Form form;
  form.panel.emplace(form);
  form.button.emplace(*form.panel, "&Go");
  form.button->SetDefault(true);
  const HWND button = widgets::HandleOf(*form.button);
  form.panel.reset();
  EXPECT_TRUE(IsWindow(button)) << "the button's window went with the panel's";
  EXPECT_FALSE(IsWindowVisible(button));
  form.button.reset();
  EXPECT_FALSE(IsWindow(button)) << "the button's window outlived the button";
  EXPECT_EQ(form.EnterButton(nullptr), nullptr) << "the form still names the button gone";
}

TEST_F(Win32WindowTest, TabWalksTheControlsInTheirOrder) {
  std::vector<HWND> visited;
  for (int i = 0; i < 7; ++i) {
    visited.push_back(GetFocus());
    Press(VK_TAB);
  }
  EXPECT_EQ(visited,
            (std::vector<HWND>{browse_, about_, exit_, convert_, folder_edit_, memo_, browse_}));
}

TEST_F(Win32WindowTest, AboutShowsTheProgram) {
  Click(about_);
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(dialogs_.boxes[0].caption, "Zamblix");
  EXPECT_EQ(dialogs_.boxes[0].text.rfind("Zamblix v1.0\r\n\r\n", 0), 0u);
  EXPECT_EQ(dialogs_.boxes[0].type, MB_OK | MB_ICONINFORMATION);
}

TEST_F(Win32WindowTest, BrowseAndConvertWaitDuringARunButAboutWorks) {
  folder_.AddFile("\x80");
  folder_.AddFile("\x81");
  BrowseTo(folder_.Text());
  poster_.Post([&] {
    dialogs_.answer = "C:\\";
    Click(browse_);
    Click(convert_);
    Click(about_);
  });
  Click(convert_);
  EXPECT_EQ(dialogs_.picker_starts.size(), 1u);
  EXPECT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(dialogs_.beeps.size(), 1u);
  EXPECT_EQ(TextOf(folder_edit_), folder_.Text());
  EXPECT_EQ(MemoLines(), (Strings{"\xC0", "\xC1"}));
}

TEST_F(Win32WindowTest, ExitDuringARunStopsItAndCloses) {
  folder_.AddFile("\x80");
  folder_.AddFile("\x81");
  BrowseTo(folder_.Text());
  poster_.Post([&] {
    Click(exit_);
    EXPECT_TRUE(IsWindowVisible(form_hwnd_));  // not before the entry in hand is done
  });
  Click(convert_);
  EXPECT_FALSE(IsWindowVisible(form_hwnd_));
  EXPECT_EQ(folder_.Names(), (std::set<std::string>{"\x80", "\x81"}));
  EXPECT_TRUE(dialogs_.beeps.empty());
}

TEST_F(Win32WindowTest, ALongNameIsOneLineOfTheList) {
  std::string name;
  while (name.size() < 196) name += "Quarterly report of the Kharkiv office ";
  name.resize(196);
  name += ".txt";
  folder_.AddFile(name);
  BrowseTo(folder_.Text());
  EXPECT_EQ(MemoLines(), Strings{name});
  EXPECT_EQ(SendMessageA(memo_, EM_GETLINECOUNT, 0, 0), 1);
  const LONG_PTR style = GetWindowLongPtrA(memo_, GWL_STYLE);
  EXPECT_NE(style & WS_VSCROLL, 0);
  EXPECT_EQ(style & WS_HSCROLL, 0);
}

// The list is the system's read-only edit: Shift with the arrows selects,
// Ctrl+Insert and Ctrl+C copy the selection, one line a name.
TEST_F(Win32WindowTest, TheListsTextIsSelectedAndCopiedByKeys) {
  folder_.AddFile("a.txt");
  folder_.AddFile("b.txt");
  BrowseTo(folder_.Text());
  SetFocus(memo_);
  // The keys a message reads as held, as the user holds them.
  const auto hold = [](std::initializer_list<int> keys, bool held) {
    BYTE state[256];
    GetKeyboardState(state);
    for (const int key : keys) state[key] = held ? 0x80 : 0;
    SetKeyboardState(state);
  };
  const auto clipboard = [] {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
      text = static_cast<const wchar_t*>(GlobalLock(data));
      GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
  };

  hold({VK_SHIFT}, true);
  Press(VK_DOWN);
  hold({VK_SHIFT}, false);
  hold({VK_CONTROL}, true);
  Press(VK_INSERT);
  hold({VK_CONTROL}, false);
  EXPECT_EQ(clipboard(), L"a.txt\r\n");

  hold({VK_SHIFT}, true);
  Press(VK_END);
  hold({VK_SHIFT}, false);
  hold({VK_CONTROL}, true);
  Press('C');
  hold({VK_CONTROL}, false);
  EXPECT_EQ(clipboard(), L"a.txt\r\nb.txt");
}

TEST_F(Win32WindowTest, TheApplicationsWindowCarriesTheTitleAndTheTaskBarButton) {
  const HWND application = GetWindow(form_hwnd_, GW_OWNER);
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(TextOf(application), "Zamblix");
  EXPECT_EQ(TextOf(form_hwnd_), "Quinterel");
  EXPECT_EQ(GetWindow(application, GW_OWNER), nullptr);
  RECT bounds;
  GetWindowRect(application, &bounds);
  EXPECT_TRUE(IsRectEmpty(&bounds)) << "the application's window is never seen";
  // One button, one Alt+Tab entry: the application's window's, not the form's.
  std::vector<HWND> on_task_bar;
  for (HWND window : ThreadWindows()) {
    if (ShownOnTaskBar(window)) on_task_bar.push_back(window);
  }
  EXPECT_EQ(on_task_bar, std::vector<HWND>{application});
}

TEST_F(Win32WindowTest, MinimisingTheFormMinimisesTheApplicationsWindow) {
  const HWND application = GetWindow(form_hwnd_, GW_OWNER);
  SetFocus(convert_);
  SendMessageA(form_hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);  // the title bar's button
  widgets::Application->ProcessMessages();
  EXPECT_TRUE(IsIconic(application));
  EXPECT_FALSE(IsWindowVisible(form_hwnd_));
  EXPECT_FALSE(form_->Visible());

  SendMessageA(application, WM_SYSCOMMAND, SC_RESTORE, 0);  // its task-bar button
  widgets::Application->ProcessMessages();
  EXPECT_FALSE(IsIconic(application));
  EXPECT_TRUE(IsWindowVisible(form_hwnd_));
  EXPECT_FALSE(IsIconic(form_hwnd_));
  EXPECT_EQ(GetActiveWindow(), form_hwnd_);
  EXPECT_EQ(GetFocus(), convert_);  // where it was
}

TEST_F(Win32WindowTest, ClosingFromTheTaskBarEndsTheProgram) {
  const HWND application = GetWindow(form_hwnd_, GW_OWNER);
  form_->SetMainForm();
  SendMessageA(application, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindowVisible(form_hwnd_));
  EXPECT_FALSE(IsWindowVisible(application));
  MSG quit;
  EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(Win32WindowTest, BrowseAtTheRootAddsNoSecondBackslash) {
  BrowseTo("C:\\");
  EXPECT_EQ(TextOf(folder_edit_), "C:\\");
}

// The layout at a DPI: the 96-DPI figures of the form's own layout with each
// edge scaled, the 8-point font, the header's icon at its scaled size.
class Win32DpiTest : public Win32WindowTest {
 protected:
  // The DPI Wine runs this program at: LogPixels in its registry.
  static UINT SystemDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
  }

  static int Scaled(int length, UINT dpi) { return MulDiv(length, static_cast<int>(dpi), 96); }

  // A control's bounds in its parent's client area.
  static RECT BoundsOf(HWND control) {
    RECT bounds;
    GetWindowRect(control, &bounds);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
  }

  void ExpectLayoutAt(UINT dpi) {
    HWND label_browse = FindChild(form_hwnd_, "Static", "Folder containing the files :");
    HWND label_caption = FindChild(form_hwnd_, "Static", "Quinterel");
    HWND icon = FindChild(form_hwnd_, "Static", nullptr, SS_ICON);
    ASSERT_NE(label_browse, nullptr);
    ASSERT_NE(label_caption, nullptr);
    ASSERT_NE(icon, nullptr);
    // Left, top, width, height at 96 DPI, as the form lays them out.
    struct Row {
      const char* name;
      HWND control;
      RECT layout;
      bool fits_text;  // a label: at least as large as its text
    };
    const Row rows[] = {
        {"pnlTop", GetParent(icon), {0, 0, 346, 49}, false},
        {"pnlBottom", GetParent(about_), {0, 319, 346, 31}, false},
        {"imgIcon", icon, {8, 8, 32, 32}, false},
        {"lblCaption", label_caption, {48, 8, 124, 13}, true},
        {"lblBrowse", label_browse, {16, 80, 126, 13}, true},
        {"edtFolder", folder_edit_, {16, 96, 313, 21}, false},
        {"btnBrowse", browse_, {264, 120, 65, 25}, false},
        {"mmFiles", memo_, {16, 184, 313, 89}, false},
        {"pbProgress", bar_, {16, 272, 313, 16}, false},
        {"btnAbout", about_, {16, 4, 49, 25}, false},
        {"btnConvert", convert_, {176, 4, 83, 25}, false},
        {"btnClose", exit_, {264, 4, 66, 25}, false},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      const RECT& layout = row.layout;
      const RECT bounds = BoundsOf(row.control);
      EXPECT_EQ(bounds.left, Scaled(layout.left, dpi));
      EXPECT_EQ(bounds.top, Scaled(layout.top, dpi));
      const int right = Scaled(layout.left + layout.right, dpi);
      const int bottom = Scaled(layout.top + layout.bottom, dpi);
      if (row.fits_text) {
        EXPECT_GE(bounds.right, right);
        EXPECT_GE(bounds.bottom, bottom);
      } else {
        EXPECT_EQ(bounds.right, right);
        EXPECT_EQ(bounds.bottom, bottom);
      }
    }
    RECT client;
    GetClientRect(form_hwnd_, &client);
    EXPECT_EQ(client.right, Scaled(346, dpi));
    EXPECT_EQ(client.bottom, Scaled(350, dpi));

    // The 8-point font, regular and bold, and the labels tall enough for it.
    for (HWND control : {browse_, memo_, label_browse, label_caption}) {
      const auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
      LOGFONTA described = {};
      ASSERT_NE(GetObjectA(font, sizeof described, &described), 0);
      EXPECT_EQ(described.lfHeight, -MulDiv(8, static_cast<int>(dpi), 72));
      EXPECT_EQ(described.lfWeight >= FW_BOLD, control == label_caption);
      const HDC dc = GetDC(control);
      const HGDIOBJ previous = SelectObject(dc, font);
      TEXTMETRICA metrics;
      GetTextMetricsA(dc, &metrics);
      SelectObject(dc, previous);
      ReleaseDC(control, dc);
      const RECT bounds = BoundsOf(control);
      EXPECT_GE(bounds.bottom - bounds.top, metrics.tmHeight);
    }

    // The header's icon, its 16-colour image drawn at the scaled size.
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0)), &info));
    BITMAP mask = {};
    GetObjectA(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, Scaled(32, dpi));
    DeleteObject(info.hbmMask);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  }
};

TEST_F(Win32DpiTest, LayoutIsScaledToTheSystemDpi) {
  const UINT dpi = SystemDpi();
  // The run at 144 DPI names the DPI it set, so that a setting Wine did not
  // take cannot pass for it.
  if (const char* expected = getenv("ZAMBLIX_EXPECTED_DPI")) {
    ASSERT_EQ(dpi, static_cast<UINT>(atoi(expected))) << "Wine's LogPixels was not taken";
  }
  ExpectLayoutAt(dpi);
}

// Moved to a monitor of another DPI, the form lays itself out again there, in
// the frame the system suggests, and back again.
TEST_F(Win32DpiTest, MovingToAMonitorOfAnotherDpiLaysTheFormOutAgain) {
  const UINT system_dpi = SystemDpi();
  RECT start;
  GetWindowRect(form_hwnd_, &start);
  for (const UINT dpi : {192u, 120u, system_dpi}) {
    SCOPED_TRACE(dpi);
    // What the system suggests: the frame scaled about its top left corner.
    RECT suggested = {start.left + 10, start.top + 20, 0, 0};
    RECT frame = {0, 0, Scaled(346, dpi), Scaled(350, dpi)};
    AdjustWindowRectEx(&frame, GetWindowLongA(form_hwnd_, GWL_STYLE), FALSE,
                       GetWindowLongA(form_hwnd_, GWL_EXSTYLE));
    suggested.right = suggested.left + frame.right - frame.left;
    suggested.bottom = suggested.top + frame.bottom - frame.top;
    SendMessageA(form_hwnd_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    RECT placed;
    GetWindowRect(form_hwnd_, &placed);
    EXPECT_TRUE(EqualRect(&placed, &suggested));
    ExpectLayoutAt(dpi);
  }
}

// Each row: an access key and what it does.
struct AccessKeyRow {
  const char* name;
  char key;
  std::size_t pickers;  // folder pickers opened
  std::size_t boxes;    // message boxes shown
  std::size_t beeps;    // conversion runs ended
  bool closed;          // the window closed
};

class Win32AccessKeyTest : public Win32WindowTest,
                           public testing::WithParamInterface<AccessKeyRow> {};

TEST_P(Win32AccessKeyTest, ClicksItsButton) {
  const AccessKeyRow& row = GetParam();
  Press(row.key, /*alt=*/true);
  EXPECT_EQ(dialogs_.picker_starts.size(), row.pickers);
  EXPECT_EQ(dialogs_.boxes.size(), row.boxes);
  EXPECT_EQ(dialogs_.beeps.size(), row.beeps);
  EXPECT_EQ(!IsWindowVisible(form_hwnd_), row.closed);
}

INSTANTIATE_TEST_SUITE_P(AccessKeys, Win32AccessKeyTest,
                         testing::Values(AccessKeyRow{"AltBBrowses", 'b', 1, 0, 0, false},
                                         AccessKeyRow{"AltCConverts", 'c', 0, 0, 1, false},
                                         AccessKeyRow{"AltAShowsAbout", 'a', 0, 1, 0, false},
                                         AccessKeyRow{"AltXExits", 'x', 0, 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each row: where the folder text stands before Browse, and what the user does
// in the picker. "chosen" is the test's folder, holding A.txt and b.txt;
// "vanished" a folder removed since it was chosen; "file" a file chosen as if
// it were a folder.
struct BrowseRow {
  const char* name;
  const char* before;
  bool pick;                 // the user picks "chosen"; else cancels
  const char* picker_start;  // what the picker is opened at
  const char* after;         // the folder text after Browse
};

class Win32BrowseTest : public Win32WindowTest, public testing::WithParamInterface<BrowseRow> {};

TEST_P(Win32BrowseTest, SetsTheFolderListsItAndFocusesConvert) {
  const BrowseRow& row = GetParam();
  Folder current_directory;
  current_directory.AddFile("in-current-directory");
  folder_.AddFile("b.txt");
  folder_.AddFile("A.txt");
  Folder doomed;
  const auto expand = [&](std::string_view name) -> std::string {
    if (name == "chosen") return folder_.Text();
    if (name == "vanished") return doomed.Text();
    if (name == "file") return folder_.Path("b.txt") + "\\";
    return "";
  };
  if (*row.before != '\0') {
    BrowseTo(WithoutTrailingBackslash(expand(row.before)));
    ASSERT_EQ(TextOf(folder_edit_), expand(row.before));
  }
  if (row.before == std::string_view("vanished")) {
    ASSERT_TRUE(RemoveDirectoryA(WithoutTrailingBackslash(doomed.Text()).c_str()));
  }
  dialogs_.picker_starts.clear();
  SetFocus(about_);

  char previous_directory[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous_directory);
  SetCurrentDirectoryA(current_directory.Text().c_str());
  if (row.pick) dialogs_.answer = WithoutTrailingBackslash(folder_.Text());
  Click(browse_);
  SetCurrentDirectoryA(previous_directory);

  EXPECT_EQ(dialogs_.picker_starts, Strings{expand(row.picker_start)});
  EXPECT_EQ(dialogs_.picker_titles.back(), "Select folder :");
  EXPECT_EQ(TextOf(folder_edit_), expand(row.after));
  EXPECT_EQ(MemoLines(),
            *row.after != '\0' ? (Strings{"A.txt", "b.txt"}) : Strings{"in-current-directory"});
  EXPECT_EQ(GetFocus(), convert_);
}

INSTANTIATE_TEST_SUITE_P(
    Browse, Win32BrowseTest,
    testing::Values(BrowseRow{"PickAtStart", "", true, "", "chosen"},
                    BrowseRow{"CancelAtStart", "", false, "", ""},
                    BrowseRow{"PickAgain", "chosen", true, "chosen", "chosen"},
                    BrowseRow{"CancelKeepsTheFolder", "chosen", false, "chosen", "chosen"},
                    BrowseRow{"CancelAfterTheFolderVanished", "vanished", false, "", ""},
                    BrowseRow{"CancelWhenTheFolderTextNamesAFile", "file", false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Each row: a button that opens one of the system's own dialogs, and how the
// dialog stands to the program's windows while it is open.
struct NativeDialogRow {
  const char* name;
  const char* button;         // its caption
  bool owned_by_application;  // else by the form
  bool application_enabled;   // the application's window, while it is open; the form never is
  bool over_form;             // centred on the form; else where the system puts it
  WPARAM dismiss;             // the command that closes it
};

class Win32NativeDialogTest : public Win32WindowTest,
                              public testing::WithParamInterface<NativeDialogRow> {};

TEST_P(Win32NativeDialogTest, HasItsOwnerAndDisablesWhatItShould) {
  const NativeDialogRow& row = GetParam();
  widgets::ReplaceDialogs(nullptr);
  const HWND application = GetWindow(form_hwnd_, GW_OWNER);
  struct Seen {
    HWND owner;
    bool form_enabled;
    bool application_enabled;
    POINT centre;
  };
  std::optional<Seen> seen;
  ClickAndHandleDialog(FindChild(form_hwnd_, "Button", row.button), [&](HWND dialog) {
    RECT bounds;
    GetWindowRect(dialog, &bounds);
    seen = Seen{GetWindow(dialog, GW_OWNER), IsWindowEnabled(form_hwnd_) != FALSE,
                IsWindowEnabled(application) != FALSE,
                POINT{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2}};
    PostMessageA(dialog, WM_COMMAND, row.dismiss, 0);
    return true;
  });

  ASSERT_TRUE(seen.has_value()) << "the dialog did not open";
  EXPECT_EQ(seen->owner, row.owned_by_application ? application : form_hwnd_);
  // The form takes no click or key while it is open: no second one opens,
  // and the dialog is never buried under the form.
  EXPECT_FALSE(seen->form_enabled);
  EXPECT_EQ(seen->application_enabled, row.application_enabled);
  RECT form_bounds;
  GetWindowRect(form_hwnd_, &form_bounds);
  if (row.over_form) {
    EXPECT_TRUE(PtInRect(&form_bounds, seen->centre)) << "shown over the form";
  }
  EXPECT_TRUE(IsWindowEnabled(form_hwnd_));  // again, once it has closed
  EXPECT_TRUE(IsWindowEnabled(application));
  EXPECT_EQ(GetActiveWindow(), form_hwnd_);
}

INSTANTIATE_TEST_SUITE_P(NativeDialogs, Win32NativeDialogTest,
                         testing::Values(NativeDialogRow{"PickerOwnedByTheApplicationsWindow",
                                                         "&Browse", true, false, true, IDCANCEL},
                                         NativeDialogRow{"AboutBoxOwnedByTheForm", "&About",
                                                         false, true, false, IDOK}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shell's item for path, found a name at a time by listing each folder,
// so that neither a trailing dot nor a path's length is lost on the way, as
// it is when the shell parses the whole path; nullptr when it is not there.
PIDLIST_ABSOLUTE ShellItemOf(const std::wstring& path) {
  const std::size_t drive_end = path.find(L'\\') + 1;
  PIDLIST_ABSOLUTE item = nullptr;
  if (FAILED(SHParseDisplayName(path.substr(0, drive_end).c_str(), nullptr, &item, 0, nullptr))) {
    return nullptr;
  }
  for (std::size_t start = drive_end; item != nullptr && start < path.size();) {
    std::size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring name = path.substr(start, end - start);
    start = end + 1;
    IShellFolder* desktop = nullptr;
    IShellFolder* folder = nullptr;
    SHGetDesktopFolder(&desktop);
    desktop->BindToObject(item, nullptr, __uuidof(IShellFolder), reinterpret_cast<void**>(&folder));
    desktop->Release();
    PIDLIST_ABSOLUTE found = nullptr;
    IEnumIDList* children = nullptr;
    if (folder != nullptr &&
        folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, &children) == S_OK) {
      PITEMID_CHILD child = nullptr;
      while (found == nullptr && children->Next(1, &child, nullptr) == S_OK) {
        STRRET parsing;
        wchar_t* text = nullptr;
        if (SUCCEEDED(
                folder->GetDisplayNameOf(child, SHGDN_INFOLDER | SHGDN_FORPARSING, &parsing)) &&
            SUCCEEDED(StrRetToStrW(&parsing, child, &text)) && name == text) {
          found = ILCombine(item, child);
        }
        CoTaskMemFree(text);
        CoTaskMemFree(child);
      }
      children->Release();
    }
    if (folder != nullptr) folder->Release();
    CoTaskMemFree(item);
    item = found;
  }
  return item;
}

// The system's picker, with the test choosing a folder in it, beside a folder
// whose name the best-fit reading of the ANSI code page would give for it.
class Win32ExactPickerTest : public Win32WindowTest {
 protected:
  void SetUp() override {
    Win32WindowTest::SetUp();
    folder_.AddFolderW(L"Caf\u00E9");  // no e-acute in Windows-1251
    folder_.AddFolderW(L"Cafe");
    // 0x8F 0xA0 in Windows-1251, a DOS-layout name in each.
    for (const wchar_t* path : {L"Caf\u00E9\\\u040F\u00A0.txt", L"Cafe\\\u040F\u00A0.txt"}) {
      folder_.AddFileW(path);
    }
  }

  // Browses in the system's own picker, choosing folder in it; before_ok runs
  // once it is chosen, before OK is pressed.
  void BrowseInThePicker(const std::wstring& folder, const std::function<void()>& before_ok = {}) {
    dialogs_.picker = &widgets::NativeDialogs();
    ClickAndHandleDialog(browse_, [&](HWND dialog) {
      PIDLIST_ABSOLUTE item = ShellItemOf(folder);
      if (item == nullptr) {
        ADD_FAILURE() << "the shell does not find the folder";
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
      }
      SendMessageW(dialog, BFFM_SETSELECTIONW, FALSE, reinterpret_cast<LPARAM>(item));
      CoTaskMemFree(item);
      // Until the tree is built, a selection may not hold: try again until
      // the tree shows the folder selected.
      if (SelectedInTree(dialog) != folder.substr(folder.find_last_of(L'\\') + 1)) return false;
      if (before_ok) before_ok();
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      return true;
    });
    dialogs_.picker = nullptr;
  }

  // What the system's picker selects when it opens at the folder text, before
  // the user does anything; it is then cancelled.
  std::wstring SelectedOnOpening() {
    dialogs_.picker = &widgets::NativeDialogs();
    std::wstring selected;
    ClickAndHandleDialog(browse_, [&](HWND dialog) {
      selected = SelectedInTree(dialog);
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return true;
    });
    dialogs_.picker = nullptr;
    return selected;
  }

 private:
  static std::wstring SelectedInTree(HWND dialog) {
    const HWND tree = FindChild(dialog, WC_TREEVIEWA, nullptr);
    const auto item =
        reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (tree == nullptr || item == nullptr) return L"";
    wchar_t text[MAX_PATH] = L"";
    TVITEMW tree_item = {};
    tree_item.mask = TVIF_TEXT;
    tree_item.hItem = item;
    tree_item.pszText = text;
    tree_item.cchTextMax = MAX_PATH;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tree_item));
    return text;
  }
};

// Its short path names the chosen folder exactly: the list and the run are
// that folder's, and its look-alike is left alone.
TEST_F(Win32ExactPickerTest, AFolderWithoutAnExactNameIsUsedByItsShortPath) {
  BrowseInThePicker(folder_.WidePath(L"Caf\u00E9"));
  const std::optional<std::string> short_path =
      platform::ExactFolderPath(folder_.WidePath(L"Caf\u00E9"));
  ASSERT_TRUE(short_path.has_value());
  EXPECT_EQ(TextOf(folder_edit_), *short_path + "\\");
  EXPECT_NE(TextOf(folder_edit_), folder_.Path("Cafe") + "\\");
  EXPECT_EQ(MemoLines(), Strings{"\x8F\xA0.txt"});
  EXPECT_TRUE(dialogs_.boxes.empty());

  Click(convert_);
  EXPECT_EQ(MemoLines(), Strings{"\xCF\xE0.txt"});
  EXPECT_EQ(folder_.WideNames(L"Caf\u00E9"), std::set<std::wstring>{L"\u041F\u0430.txt"});
  EXPECT_EQ(folder_.WideNames(L"Cafe"), std::set<std::wstring>{L"\u040F\u00A0.txt"});
  EXPECT_EQ(SelectedOnOpening(), L"Caf\u00E9");
}

// Removed while the picker is open, the folder cannot be used: Browse ends as
// a cancel does, and says why.
TEST_F(Win32ExactPickerTest, AFolderWithNoExactPathAtAllIsRefusedWithAMessage) {
  BrowseTo(folder_.Text());
  const std::wstring accented = folder_.WidePath(L"Caf\u00E9");
  BrowseInThePicker(accented, [&] {
    ASSERT_TRUE(DeleteFileW((accented + L"\\\u040F\u00A0.txt").c_str()));
    ASSERT_TRUE(RemoveDirectoryW(accented.c_str()));
  });
  EXPECT_EQ(TextOf(folder_edit_), folder_.Text());
  EXPECT_EQ(MemoLines(), Strings{"none"});  // the test's folder holds folders only
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(dialogs_.boxes[0].text,
            "The folder " + folder_.Path("Caf?") + " cannot be used, as it no longer exists.");
  EXPECT_EQ(dialogs_.boxes[0].caption, "Zamblix");
  EXPECT_EQ(folder_.WideNames(L"Cafe"), std::set<std::wstring>{L"\u040F\u00A0.txt"});
}

// Each row: a folder whose name the system's path rules would trim, chosen
// beside the folder of the trimmed name ("abc"). Each holds a DOS-layout name
// (0x8F 0xA0 in Windows-1251) and a file of its own.
struct TrimmedNameRow {
  const char* name;
  const wchar_t* folder;
  const char* folder_text;  // the folder's bytes
};

class Win32TrimmedNameTest : public Win32ExactPickerTest,
                             public testing::WithParamInterface<TrimmedNameRow> {};

TEST_P(Win32TrimmedNameTest, TheChosenFolderIsListedAndConvertedNotItsNamesake) {
  const TrimmedNameRow& row = GetParam();
  const std::wstring chosen = row.folder;
  folder_.AddFolderW(L"abc");
  folder_.AddFileW(L"abc\\\u040F\u00A0.txt");
  folder_.AddFileW(L"abc\\namesake.txt");
  folder_.AddFolderW(chosen);
  folder_.AddFileW(chosen + L"\\\u040F\u00A0.txt");
  folder_.AddFileW(chosen + L"\\chosen.txt");

  BrowseInThePicker(folder_.WidePath(chosen));
  EXPECT_EQ(TextOf(folder_edit_), folder_.Path(row.folder_text) + "\\");
  EXPECT_EQ(MemoLines(), (Strings{"chosen.txt", "\x8F\xA0.txt"}));
  Click(convert_);
  EXPECT_EQ(MemoLines(), (Strings{"chosen.txt", "\xCF\xE0.txt"}));
  EXPECT_EQ(folder_.WideNames(chosen),
            (std::set<std::wstring>{L"chosen.txt", L"\u041F\u0430.txt"}));
  EXPECT_EQ(folder_.WideNames(L"abc"),
            (std::set<std::wstring>{L"namesake.txt", L"\u040F\u00A0.txt"}));

  // Opened again, the picker never offers the namesake for the folder text.
  EXPECT_NE(SelectedOnOpening(), L"abc");
  EXPECT_EQ(TextOf(folder_edit_), folder_.Path(row.folder_text) + "\\");
}

INSTANTIATE_TEST_SUITE_P(TrimmedNames, Win32TrimmedNameTest,
                         testing::Values(TrimmedNameRow{"TrailingDot", L"abc.", "abc."},
                                         TrimmedNameRow{"TrailingDots", L"abc..", "abc.."},
                                         TrimmedNameRow{"TrailingSpace", L"abc ", "abc "}),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder whose path is longer than MAX_PATH, beside a folder named as that
// path cut to MAX_PATH - 1 characters: the chosen one is listed and converted.
TEST_F(Win32ExactPickerTest, AFolderPastMaxPathIsUsedByItsWholePath) {
  std::wstring parent;
  while (folder_.WidePath(parent).size() < 200) {
    parent += std::wstring(parent.empty() ? L"" : L"\\") + std::wstring(40, L'd');
    folder_.AddFolderW(parent);
  }
  // Long enough that the cut falls inside its last name.
  const std::size_t chosen_length = MAX_PATH + 6 - folder_.WidePath(parent).size() - 1;
  const std::wstring chosen = parent + L"\\" + std::wstring(chosen_length, L'e');
  const std::wstring cut = folder_.WidePath(chosen).substr(0, MAX_PATH - 1);
  const std::wstring namesake = cut.substr(folder_.WideText().size());
  ASSERT_GT(folder_.WidePath(chosen).size(), static_cast<std::size_t>(MAX_PATH));
  ASSERT_EQ(namesake.substr(0, parent.size() + 1), parent + L"\\");
  for (const std::wstring& folder : {chosen, namesake}) {
    folder_.AddFolderW(folder);
    folder_.AddFileW(folder + L"\\\u040F\u00A0.txt");
  }
  folder_.AddFileW(chosen + L"\\chosen.txt");
  folder_.AddFileW(namesake + L"\\namesake.txt");

  BrowseInThePicker(folder_.WidePath(chosen));
  EXPECT_EQ(platform::ToWideExact(TextOf(folder_edit_)), folder_.WidePath(chosen) + L"\\");
  EXPECT_EQ(MemoLines(), (Strings{"chosen.txt", "\x8F\xA0.txt"}));
  EXPECT_TRUE(dialogs_.boxes.empty());
  Click(convert_);
  EXPECT_EQ(MemoLines(), (Strings{"chosen.txt", "\xCF\xE0.txt"}));
  EXPECT_EQ(folder_.WideNames(chosen),
            (std::set<std::wstring>{L"chosen.txt", L"\u041F\u0430.txt"}));
  EXPECT_EQ(folder_.WideNames(namesake),
            (std::set<std::wstring>{L"namesake.txt", L"\u040F\u00A0.txt"}));
}

// Under Shift-JIS (code page 932, the ja_JP locale), a folder whose name ends
// in a double-byte character whose trail byte is 0x5C ('\' alone), beside
// files whose names start with that folder's name.
class Win32Cp932Test : public Win32ExactPickerTest,
                       public testing::WithParamInterface<const wchar_t*> {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 932u) << "runs under the ja_JP.UTF-8 locale";
    Win32ExactPickerTest::SetUp();
  }
};

TEST_P(Win32Cp932Test, AFolderEndingInATrailByteBackslashIsThatFolder) {
  const std::wstring chosen = GetParam();
  const std::wstring beside = chosen + chosen + L"\uFF71.txt";  // a half-width A after it
  folder_.AddFolderW(chosen);
  folder_.AddFileW(chosen + L"\\chosen.txt");
  folder_.AddFileW(beside);
  const std::string chosen_bytes = platform::ToAnsiExact(chosen).value_or("");
  ASSERT_EQ(chosen_bytes.back(), '\\');

  BrowseInThePicker(folder_.WidePath(chosen));
  EXPECT_EQ(TextOf(folder_edit_), folder_.Text() + chosen_bytes + "\\");
  EXPECT_EQ(MemoLines(), Strings{"chosen.txt"});
  Click(convert_);
  EXPECT_EQ(MemoLines(), Strings{"chosen.txt"});
  EXPECT_EQ(folder_.WideNames(), (std::set<std::wstring>{L"Caf\u00E9", L"Cafe", chosen, beside}));
}

// Hyou, nou, yo, katakana so, juu, man: each ends in the trail byte 0x5C.
INSTANTIATE_TEST_SUITE_P(TrailByteBackslash, Win32Cp932Test,
                         testing::Values(L"\u8868", L"\u80FD", L"\u4E88", L"\u30BD", L"\u5341",
                                         L"\u9945"));

// Under Windows-1252 (the en_US locale), the code page of a Western Windows:
// a DOS name's bytes there are its DOS bytes, and it becomes the Windows-1251
// letters they stand for, shown as such, as does every Cyrillic name.
class Win32Cp1252Test : public Win32WindowTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 1252u) << "runs under the en_US.UTF-8 locale";
    Win32WindowTest::SetUp();
  }

  const conversion::NameRule& Rule() override { return platform::SystemNameRule(); }

  std::vector<std::wstring> WideMemoLines() {
    std::wstring text(GetWindowTextLengthW(memo_) + 1, L'\0');
    text.resize(GetWindowTextW(memo_, text.data(), static_cast<int>(text.size())));
    std::vector<std::wstring> lines;
    for (std::size_t start = 0; !text.empty();) {
      const std::size_t end = text.find(L"\r\n", start);
      lines.push_back(text.substr(start, end - start));
      if (end == std::wstring::npos) break;
      start = end + 2;
    }
    return lines;
  }
};

TEST_F(Win32Cp1252Test, DosNamesBecomeWindowsCyrillicNames) {
  // As a DOS program or an archiver leaves them here: the DOS bytes of "Дом",
  // "Договор" and "Сметка" read as Windows-1252. A word of three letters
  // could be chance alone; the two DOS names beside it settle it.
  folder_.AddFile("\x84\xAE\xAC.txt", "dom");
  folder_.AddFile("\x84\xAE\xA3\xAE\xA2\xAE\xB0.txt", "dogovor");
  folder_.AddFile("\x91\xAC\xA5\xB2\xAA\xA0.xls", "smetka");
  folder_.AddFileW(L"\u041F\u0440\u0438\u0432\u0435\u0442.txt", "privet");  // already Cyrillic
  folder_.AddFileW(L"caf\u00E9.txt", "cafe");  // Western, no DOS byte in it
  BrowseTo(folder_.Text());
  const std::vector<std::wstring> listed = WideMemoLines();
  EXPECT_EQ(std::set<std::wstring>(listed.begin(), listed.end()),
            (std::set<std::wstring>{
                L"caf\u00E9.txt", L"\u201E\u00AE\u00A3\u00AE\u00A2\u00AE\u00B0.txt",
                L"\u201E\u00AE\u00AC.txt", L"\u2018\u00AC\u00A5\u00B2\u00AA\u00A0.xls",
                L"\u041F\u0440\u0438\u0432\u0435\u0442.txt"}));

  Click(convert_);
  const std::vector<std::wstring> converted = {
      L"caf\u00E9.txt", L"\u0414\u043E\u0433\u043E\u0432\u043E\u0440.txt",
      L"\u0414\u043E\u043C.txt", L"\u041F\u0440\u0438\u0432\u0435\u0442.txt",
      L"\u0421\u043C\u0435\u0442\u043A\u0430.xls"};
  EXPECT_EQ(WideMemoLines(), converted);
  EXPECT_EQ(folder_.WideNames(), std::set<std::wstring>(converted.begin(), converted.end()));
  EXPECT_EQ(folder_.Contents("\xC4\xEE\xEC.txt"), "<missing>");  // no Latin look-alike
  EXPECT_EQ(dialogs_.beeps, std::vector<unsigned>{0x40});
}

// The system's own rule, under the code page the suite runs in (1251, 932 or
// 1252): names already right stay, whatever script they are in, and DOS
// names, as the ANSI code page reads their bytes, become their words.
class Win32NamingTest : public Win32WindowTest {
 protected:
  const conversion::NameRule& Rule() override { return platform::SystemNameRule(); }

  // What the ANSI code page shows for dos_bytes; nothing when it spells them
  // otherwise or not at all, as a double-byte code page may.
  static std::optional<std::wstring> AnsiReading(const std::string& dos_bytes) {
    const std::optional<std::wstring> shown = platform::ToWideExact(dos_bytes, GetACP());
    if (!shown || platform::ToAnsiExact(*shown, GetACP()) != dos_bytes) return std::nullopt;
    return shown;
  }
};

TEST_F(Win32NamingTest, OnlyDosNamesChange) {
  const std::wstring modern[] = {
      L"\u041E\u0442\u0447\u0451\u0442 \u21165 \u00AB\u0418\u0442\u043E\u0433\u00BB.doc",  // Отчёт №5 «Итог»
      L"\u0401\u043B\u043A\u0430 \u2014 2024.txt",                        // Ёлка — 2024
      L"\u0456\u043D\u0444\u043E.txt",                                     // інфо
      L"\u040A\u0438\u0432\u0430.jpg",                                     // Њива
      L"Smith\u2019s report.txt", L"\u00A35 invoice.txt", L"\u00A9 2020 notes.txt",
      L"\u00DCbersicht \u2013 M\u00E4rz.txt", L"\u00E9\u00E9\u00E0.xls",
      L"\u0414\u043E\u043C.txt",                                           // Дом
      L"\u6771\u4EAC.txt", L"\u30C6\u30B9\u30C8.txt", L"\u8CC7\u6599.docx",  // 東京 テスト 資料
      L"\u5317\u4EAC.txt", L"\uD55C\uAD6D\uC5B4.txt",                     // 北京 한국어
  };
  for (const std::wstring& name : modern) folder_.AddFileW(name, "modern");
  // Договор in MIK, and Смета за ремонт in Russian DOS (CP866).
  const std::pair<std::string, std::wstring> dos[] = {
      {"\x84\xAE\xA3\xAE\xA2\xAE\xB0.doc", L"\u0414\u043E\u0433\u043E\u0432\u043E\u0440.doc"},
      {"\x91\xAC\xA5\xE2\xA0 \xA7\xA0 \xE0\xA5\xAC\xAE\xAD\xE2.xls",
       L"\u0421\u043C\u0435\u0442\u0430 \u0437\u0430 \u0440\u0435\u043C\u043E\u043D\u0442.xls"},
  };
  std::set<std::wstring> expected(std::begin(modern), std::end(modern));
  for (const auto& [bytes, words] : dos) {
    const std::optional<std::wstring> shown = AnsiReading(bytes);
    if (!shown) continue;  // no such DOS name can reach this system's disk
    folder_.AddFileW(*shown, "dos");
    // The new name is kept only where the program's bytes spell it.
    expected.insert(platform::ToAnsiExact(words) ? words : *shown);
  }
  BrowseTo(folder_.Text());
  Click(convert_);
  EXPECT_EQ(folder_.WideNames(), expected) << "code page " << GetACP();
}

// A control without a caption is named after the label just before it.
TEST_F(Win32WindowTest, AssistiveTechnologyNamesTheControls) {
  EXPECT_EQ(TextOf(GetWindow(folder_edit_, GW_HWNDPREV)), "Folder containing the files :");
  EXPECT_EQ(TextOf(GetWindow(memo_, GW_HWNDPREV)), "Files found in this folder :");
  const std::pair<HWND, const char*> names[] = {
      {folder_edit_, "Folder containing the files :"},
      {memo_, "Files found in this folder :"},
      {browse_, "Browse"},
      {convert_, "Convert"},
      {about_, "About"},
      {exit_, "Exit"},
      {bar_, "Progress"},
  };
  for (const auto& [control, name] : names) EXPECT_EQ(AccessibleName(control), name);
}

// The list is read as the system's read-only edit: its lines, one a line.
TEST_F(Win32WindowTest, AssistiveTechnologyReadsTheListsLines) {
  for (const char* name : {"b.txt", "a.txt", "c.txt"}) folder_.AddFile(name);
  BrowseTo(folder_.Text());
  EXPECT_EQ(AccessibleText(memo_, true), "a.txt\r\nb.txt\r\nc.txt");
  EXPECT_EQ(SendMessageA(memo_, EM_GETLINECOUNT, 0, 0), 3);
}

}  // namespace
