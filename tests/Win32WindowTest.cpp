// The main window over Win32, under Wine, driven by messages as the system
// would send them, with the dialogs answered by the test.
#include <gtest/gtest.h>
#include <windows.h>
// commctrl.h needs windows.h before it.
#include <commctrl.h>
#include <oleacc.h>

#include <functional>

#include "MainU.h"
#include "ScriptedDialogs.h"
#include "Win32FileSystem.h"
#include "Win32Folder.h"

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

// The name assistive technology reads for a control, through the system's
// accessibility layer.
std::string AccessibleName(HWND hwnd) {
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
  const HRESULT result = accessible->get_accName(self, &name);
  accessible->Release();
  if (FAILED(result) || name == nullptr) return "(no name)";
  std::string text(WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name, -1, text.data(), static_cast<int>(text.size()), nullptr,
                      nullptr);
  SysFreeString(name);
  text.pop_back();  // the terminating zero
  return text;
}

std::string TextOf(HWND hwnd) {
  std::string text(GetWindowTextLengthA(hwnd) + 1, '\0');
  text.resize(GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size())));
  return text;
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
    form_ = std::make_unique<TfmMain>(files_);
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

  void Click(HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }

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

TEST_F(Win32WindowTest, BrowseListsTheFolderAndFocusesConvert) {
  folder_.AddFile("b.txt");
  folder_.AddFile("A.txt");
  const std::string chosen = folder_.Text().substr(0, folder_.Text().size() - 1);
  BrowseTo(chosen);
  EXPECT_EQ(dialogs_.picker_titles, Strings{"Select folder :"});
  EXPECT_EQ(TextOf(folder_edit_), folder_.Text());
  EXPECT_EQ(MemoLines(), (Strings{"A.txt", "b.txt"}));
  EXPECT_EQ(GetFocus(), convert_);

  dialogs_.answer.reset();  // cancelled: the folder stays and is listed again
  Click(browse_);
  EXPECT_EQ(dialogs_.picker_starts.back(), folder_.Text());
  EXPECT_EQ(TextOf(folder_edit_), folder_.Text());
  EXPECT_EQ(MemoLines(), (Strings{"A.txt", "b.txt"}));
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

TEST_F(Win32WindowTest, KeysReachTheirButtons) {
  Press(VK_RETURN);  // Browse holds the focus and takes Enter itself
  EXPECT_EQ(dialogs_.picker_titles.size(), 1u);
  EXPECT_EQ(GetFocus(), convert_);

  SetFocus(folder_edit_);
  Press(VK_RETURN);  // the edit lets Enter pass to the default button, Convert
  EXPECT_EQ(dialogs_.beeps.size(), 1u);

  Press('a', /*alt=*/true);
  EXPECT_EQ(dialogs_.boxes.size(), 1u);

  Press(VK_ESCAPE);
  EXPECT_FALSE(IsWindowVisible(form_hwnd_));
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
  };
  for (const auto& [control, name] : names) EXPECT_EQ(AccessibleName(control), name);
}

}  // namespace
