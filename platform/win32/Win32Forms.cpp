// The window classes over Win32: native controls placed by pixel, with the
// dialog manager (IsDialogMessage) giving Tab, Enter, Esc and access keys, and
// the application's own unseen window, which carries the task-bar button and
// owns the forms.
#include <windows.h>
// commctrl.h needs windows.h before it.
#include <commctrl.h>

#include <algorithm>
#include <cassert>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AnsiText.h"
#include "Forms.h"
#include "Win32Forms.h"

namespace widgets {

struct TControl::Native {
  HWND hwnd;
  std::optional<RECT> layout;  // the bounds last set, at the layout's DPI
};

HWND HandleOf(const TControl& control) { return control.native().hwnd; }

namespace {

constexpr char kApplicationClass[] = "ZamblixApplication";
constexpr char kFormClass[] = "ZamblixForm";
constexpr char kPanelClass[] = "ZamblixPanel";
constexpr char kBevelClass[] = "ZamblixBevel";
constexpr char kButtonProp[] = "Zamblix.Button";      // the TButton of a button
constexpr char kControlProp[] = "Zamblix.Control";    // the TControl of a window
constexpr char kColorProp[] = "Zamblix.Color";        // TColor + 1 of an edit or panel
constexpr char kAutoSizeProp[] = "Zamblix.AutoSize";  // a label that fits its text
constexpr char kLabelsProp[] = "Zamblix.Labels";      // the control a label names
constexpr char kNativeProp[] = "Zamblix.Native";      // the TControl::Native of a control
constexpr char kDpiProp[] = "Zamblix.Dpi";            // the DPI a form is laid out at
constexpr WORD kProgramIconId = 1;                    // the icon resource, every size
constexpr WORD kHeaderIconId = 2;                     // the 16-colour image alone
constexpr int kHeaderIconSize = 32;                   // at the layout's DPI
constexpr UINT kLayoutDpi = 96;  // the DPI the forms' positions and sizes are given at
constexpr int kFontPoints = 8;   // the window's font, "MS Sans Serif"
// Posted to the application's window when it was activated itself.
constexpr UINT kActivateTopForm = WM_APP;

// A popup with a caption, so it has a system menu and a minimised state, but
// no minimum size: zero-sized, nothing of it is seen. Unowned and not a tool
// window, it has the task-bar button; the forms it owns have none.
constexpr DWORD kApplicationStyle =
    WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kApplicationExStyle = WS_EX_APPWINDOW;

TApplication application_object;

// The application's window and what it keeps of the forms it owns.
struct ApplicationState {
  HWND window = nullptr;
  HWND main_form = nullptr;        // closing it ends the event loop
  std::vector<HWND> hidden_forms;  // hidden while the window is minimised, top first
};

ApplicationState application_state;

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

// Says what failed, with the system's reason, and ends the program: without
// its windows it has nothing to show.
[[noreturn]] void FailWithLastError(const char* what) {
  const DWORD error = GetLastError();
  char reason[256] = "";
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, reason, sizeof reason, nullptr);
  while (length > 0 && (reason[length - 1] == '\n' || reason[length - 1] == '\r')) --length;
  const std::string message =
      std::string(what) + " (" + std::to_string(error) + ": " + std::string(reason, length) + ")";
  FatalAppExitA(0, message.c_str());
  ExitProcess(1);  // FatalAppExitA does not return; the compiler cannot know it
}

// A function of user32 that older systems lack, or nullptr there.
template <typename Function>
Function User32Function(const char* name) {
  const FARPROC function = GetProcAddress(GetModuleHandleA("user32.dll"), name);
  return reinterpret_cast<Function>(reinterpret_cast<void*>(function));
}

// The DPI a window is shown at: its monitor's where the system says
// (Windows 10 1607 and later), else the system's own.
UINT DpiOf(HWND hwnd) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto get_dpi_for_window =
      User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (get_dpi_for_window != nullptr) {
    if (const UINT dpi = get_dpi_for_window(hwnd)) return dpi;
  }
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kLayoutDpi;
}

// The DPI the form holding a control is laid out at.
UINT FormDpi(HWND control) {
  const HWND form = GetAncestor(control, GA_ROOT);
  if (const auto dpi = reinterpret_cast<UINT_PTR>(GetPropA(form, kDpiProp))) {
    return static_cast<UINT>(dpi);
  }
  return DpiOf(form);
}

// A length of the layout in pixels at dpi.
int Scale(int length, UINT dpi) { return MulDiv(length, static_cast<int>(dpi), kLayoutDpi); }

// The window's 8-point font at dpi; bold for captions.
HFONT Font(bool bold, UINT dpi) {
  static std::map<std::pair<UINT, bool>, HFONT> fonts;
  HFONT& font = fonts[{dpi, bold}];
  if (font == nullptr) {
    font = CreateFontA(-MulDiv(kFontPoints, static_cast<int>(dpi), 72), 0, 0, 0,
                       bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
  }
  return font;
}

COLORREF ColorOf(TColor color) {
  switch (color) {
    case TColor::kButtonFace:
      return GetSysColor(COLOR_BTNFACE);
    case TColor::kWhite:
      return RGB(255, 255, 255);
  }
  return GetSysColor(COLOR_BTNFACE);
}

HBRUSH BrushOf(TColor color) {
  switch (color) {
    case TColor::kButtonFace:
      return GetSysColorBrush(COLOR_BTNFACE);
    case TColor::kWhite:
      return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  }
  return GetSysColorBrush(COLOR_BTNFACE);
}

std::optional<TColor> ColorProp(HWND hwnd) {
  const auto stored = reinterpret_cast<INT_PTR>(GetPropA(hwnd, kColorProp));
  if (stored == 0) return std::nullopt;
  return static_cast<TColor>(stored - 1);
}

void SetColorProp(HWND hwnd, TColor color) {
  SetPropA(hwnd, kColorProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(color) + 1));
  InvalidateRect(hwnd, nullptr, TRUE);
}

int NextControlId() {
  static int id = 100;
  return id++;
}

// Controls are Unicode windows, so that a text shows every character its
// bytes stand for, whatever the system's ANSI code page.
HWND CreateChild(const char* window_class, const char* text, DWORD style, DWORD ex_style,
                 const TControl& parent) {
  const HWND hwnd = CreateWindowExW(
      ex_style, platform::ToWideShown(window_class).c_str(), platform::ToWideShown(text).c_str(),
      WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, HandleOf(parent),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextControlId())), Instance(), nullptr);
  assert(hwnd != nullptr && "the window classes are registered at start-up");
  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(Font(false, FormDpi(hwnd))), FALSE);
  return hwnd;
}

void ShowText(HWND hwnd, std::string_view text) {
  SetWindowTextW(hwnd, platform::ToWideShown(text).c_str());
}

std::unique_ptr<TControl::Native> Wrap(HWND hwnd) {
  auto native = std::make_unique<TControl::Native>(TControl::Native{hwnd, std::nullopt});
  SetPropA(hwnd, kNativeProp, native.get());
  return native;
}

struct FormState {
  TForm* form = nullptr;
  HWND focused_control = nullptr;  // had the focus when the form was last deactivated
  std::function<bool()> close_query;
};

FormState* StateOf(HWND form) {
  return reinterpret_cast<FormState*>(GetWindowLongPtrA(form, GWLP_USERDATA));
}

bool IsForm(HWND hwnd) {
  char name[32];
  return GetClassNameA(hwnd, name, sizeof name) > 0 && lstrcmpA(name, kFormClass) == 0;
}

void ClickButton(HWND button) {
  if (button == nullptr || !IsWindowEnabled(button)) return;
  if (auto* control = static_cast<TButton*>(GetPropA(button, kButtonProp))) {
    if (control->OnClick) control->OnClick();
  }
}

// What a form and a panel both do for the controls they hold: route clicks to
// the buttons' handlers and paint edits, labels and icons in their colours.
bool HandleContainerMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                            LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED && lparam != 0) {
        ClickButton(reinterpret_cast<HWND>(lparam));
        result = 0;
        return true;
      }
      return false;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
      const auto child = reinterpret_cast<HWND>(lparam);
      std::optional<TColor> color = ColorProp(child);
      if (!color) color = ColorProp(hwnd);  // a label or icon takes its container's colour
      if (!color) return false;
      SetBkColor(reinterpret_cast<HDC>(wparam), ColorOf(*color));
      result = reinterpret_cast<LRESULT>(BrushOf(*color));
      return true;
    }
    default:
      return false;
  }
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (HandleContainerMessage(hwnd, message, wparam, lparam, result)) return result;
  if (message == WM_ERASEBKGND) {
    if (const std::optional<TColor> color = ColorProp(hwnd)) {
      RECT area;
      GetClientRect(hwnd, &area);
      FillRect(reinterpret_cast<HDC>(wparam), &area, BrushOf(*color));
      return 1;
    }
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK BevelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_PAINT) return DefWindowProcA(hwnd, message, wparam, lparam);
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd, &paint);
  RECT area;
  GetClientRect(hwnd, &area);
  const bool top_line = GetWindowLongPtrA(hwnd, GWLP_USERDATA) == 0;
  const int y = top_line ? 0 : area.bottom - 2;
  RECT shadow = {0, y, area.right, y + 1};
  RECT highlight = {0, y + 1, area.right, y + 2};
  FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
  FillRect(dc, &highlight, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  EndPaint(hwnd, &paint);
  return 0;
}

// Focuses a control as the dialog manager does, selecting an edit's text.
void FocusControl(HWND control) {
  if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
    SendMessageA(control, EM_SETSEL, 0, -1);
  }
  ::SetFocus(control);
}

// Gives the focus back to the control that had it when the form was last
// deactivated, or else to the first in Tab order, as a dialog box does.
void RestoreFocus(HWND form, const FormState& state) {
  HWND target = state.focused_control;
  if (target == nullptr || !IsChild(form, target) || !IsWindowVisible(target) ||
      !IsWindowEnabled(target)) {
    target = GetNextDlgTabItem(form, nullptr, FALSE);
  }
  ::SetFocus(target != nullptr ? target : form);
}

// The visible windows owner owns, top first.
std::vector<HWND> VisibleOwnedWindows(HWND owner) {
  std::vector<HWND> owned;
  for (HWND window = GetTopWindow(nullptr); window != nullptr;
       window = GetWindow(window, GW_HWNDNEXT)) {
    if (GetWindow(window, GW_OWNER) == owner && IsWindowVisible(window)) owned.push_back(window);
  }
  return owned;
}

LRESULT CALLBACK ApplicationProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  ApplicationState& application = application_state;
  switch (message) {
    case WM_SIZE:
      // Minimised, it hides the forms it owns, and restored, it shows them
      // again: its task-bar button minimises and restores them.
      if (wparam == SIZE_MINIMIZED) {
        application.hidden_forms = VisibleOwnedWindows(hwnd);
        for (HWND form : application.hidden_forms) ShowWindow(form, SW_HIDE);
      } else if (wparam == SIZE_RESTORED) {
        const std::vector<HWND> forms = std::exchange(application.hidden_forms, {});
        for (auto form = forms.rbegin(); form != forms.rend(); ++form) ShowWindow(*form, SW_SHOW);
      }
      return 0;
    case WM_SETFOCUS:
      // Activated itself, by its task-bar button or Alt+Tab: once activation
      // has settled, the form on top takes over.
      PostMessageA(hwnd, kActivateTopForm, 0, 0);
      return 0;
    case kActivateTopForm:
      if (!IsIconic(hwnd) && GetActiveWindow() == hwnd) {
        for (HWND form : VisibleOwnedWindows(hwnd)) {
          if (!IsWindowEnabled(form)) continue;
          SetActiveWindow(form);
          break;
        }
      }
      return 0;
    case WM_CLOSE:
      // Closed from its task-bar button: the main form is asked, as its own
      // close button would; the window itself lives as long as the program.
      if (application.main_form != nullptr) SendMessageA(application.main_form, WM_CLOSE, 0, 0);
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wparam, lparam);
  }
}

// The control with the given id anywhere under parent.
HWND FindDescendant(HWND parent, int id) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) == id) return child;
    if (HWND found = FindDescendant(child, id)) return found;
  }
  return nullptr;
}

BOOL CALLBACK RescaleControl(HWND hwnd, LPARAM dpi_value);

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  FormState* state = StateOf(hwnd);
  if (state == nullptr) return DefWindowProcA(hwnd, message, wparam, lparam);

  LRESULT result = 0;
  switch (message) {
    case DM_GETDEFID: {
      // A focused button takes Enter itself, however it got the focus.
      const HWND focused = GetFocus();
      TButton* focused_button = focused != nullptr && IsChild(hwnd, focused)
                                    ? static_cast<TButton*>(GetPropA(focused, kButtonProp))
                                    : nullptr;
      const TButton* target = state->form->EnterButton(focused_button);
      if (target == nullptr) break;
      return MAKELRESULT(GetDlgCtrlID(HandleOf(*target)), DC_HASDEFID);
    }
    case WM_COMMAND:
      // Enter and Esc through the dialog manager name a button by its id alone
      // when it sits on a panel.
      if (lparam == 0 && LOWORD(wparam) == IDCANCEL) {
        if (const TButton* cancel = state->form->CancelButton()) ClickButton(HandleOf(*cancel));
        return 0;
      }
      if (lparam == 0 && HIWORD(wparam) == BN_CLICKED) {
        ClickButton(FindDescendant(hwnd, LOWORD(wparam)));
        return 0;
      }
      break;
    case WM_ACTIVATE:
      // The focus outlives switching away, minimising and the picker.
      if (LOWORD(wparam) == WA_INACTIVE) {
        const HWND focused = GetFocus();
        if (focused != nullptr && IsChild(hwnd, focused)) state->focused_control = focused;
      } else if (HIWORD(wparam) == 0) {  // not minimised
        RestoreFocus(hwnd, *state);
      }
      return 0;
    case WM_NEXTDLGCTL: {
      // How a multi-line edit passes Tab on. wparam names the control when
      // lparam says so, else the direction: non-zero for backwards.
      HWND next = reinterpret_cast<HWND>(wparam);
      if (LOWORD(lparam) == 0) {
        const HWND focused = GetFocus();
        next = GetNextDlgTabItem(hwnd, IsChild(hwnd, focused) ? focused : nullptr, wparam != 0);
      }
      if (next != nullptr) FocusControl(next);
      return 0;
    }
    case WM_SYSCOMMAND:
      // The form has no task-bar button of its own: minimising it minimises
      // the application's window, which hides it.
      if ((wparam & 0xFFF0) == SC_MINIMIZE) {
        ShowWindow(ApplicationWindow(), SW_MINIMIZE);
        return 0;
      }
      break;
    case WM_DPICHANGED: {
      // Moved to a monitor of another DPI: the layout again at the new DPI,
      // in the frame the system suggests for it.
      const UINT dpi = HIWORD(wparam);
      SetPropA(hwnd, kDpiProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(dpi)));
      EnumChildWindows(hwnd, RescaleControl, static_cast<LPARAM>(dpi));
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_CLOSE:
      if (state->close_query && !state->close_query()) return 0;
      ShowWindow(hwnd, SW_HIDE);
      if (hwnd == application_state.main_form) {
        ShowWindow(ApplicationWindow(), SW_HIDE);  // and with it the task-bar button
        PostQuitMessage(0);
      }
      return 0;
    default:
      break;
  }
  if (HandleContainerMessage(hwnd, message, wparam, lparam, result)) return result;
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

void RegisterWindowClasses() {
  static bool registered = false;
  if (registered) return;
  registered = true;

  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXA form = {};
  form.cbSize = sizeof form;
  form.lpfnWndProc = FormProc;
  form.hInstance = Instance();
  form.hCursor = LoadCursor(nullptr, IDC_ARROW);
  form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form.hIcon = LoadIconA(Instance(), MAKEINTRESOURCEA(kProgramIconId));
  form.lpszClassName = kFormClass;
  RegisterClassExA(&form);

  WNDCLASSEXA application = form;  // its icon is the task-bar button's
  application.lpfnWndProc = ApplicationProc;
  application.lpszClassName = kApplicationClass;
  RegisterClassExA(&application);

  WNDCLASSEXA panel = form;
  panel.lpfnWndProc = PanelProc;
  panel.hIcon = nullptr;
  panel.lpszClassName = kPanelClass;
  RegisterClassExA(&panel);

  WNDCLASSEXA bevel = panel;
  bevel.lpfnWndProc = BevelProc;
  bevel.lpszClassName = kBevelClass;
  RegisterClassExA(&bevel);
}

// Puts the children of parent that have a tab order into it, by z-order,
// which is the order the dialog manager tabs in, each label just before the
// control it names.
void ArrangeTabOrder(HWND parent) {
  std::vector<HWND> children;
  std::vector<std::optional<int>> tab_orders;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const auto* control = dynamic_cast<const TWinControl*>(
        static_cast<const TControl*>(GetPropA(child, kControlProp)));
    children.push_back(child);
    tab_orders.push_back(control != nullptr ? control->TabOrder() : std::nullopt);
    ArrangeTabOrder(child);
  }
  HWND previous = HWND_TOP;
  for (std::size_t index : InTabOrder(tab_orders)) {
    SetWindowPos(children[index], previous, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = children[index];
  }
  // Assistive technology names a control after the label just before it.
  std::vector<std::pair<HWND, HWND>> labels;  // a label, the control it names
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const auto control = static_cast<HWND>(GetPropA(child, kLabelsProp));
    if (control != nullptr && GetParent(control) == parent) labels.emplace_back(child, control);
  }
  for (const auto& [label, control] : labels) {
    const HWND before = GetWindow(control, GW_HWNDPREV);
    if (before == label) continue;
    SetWindowPos(label, before != nullptr ? before : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

// Hands a message to the dialog manager of its form, or dispatches it.
void Dispatch(MSG& message) {
  const HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  if (root != nullptr && IsForm(root) && IsDialogMessageA(root, &message)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

void FitToText(HWND label) {
  char text[256];
  const int length = GetWindowTextA(label, text, sizeof text);
  const HDC dc = GetDC(label);
  const auto font = reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0));
  const HGDIOBJ previous = SelectObject(dc, font);
  SIZE extent = {};
  GetTextExtentPoint32A(dc, text, length, &extent);
  SelectObject(dc, previous);
  ReleaseDC(label, dc);
  RECT bounds;
  GetWindowRect(label, &bounds);
  MapWindowPoints(nullptr, GetParent(label), reinterpret_cast<POINT*>(&bounds), 2);
  const int width = std::max<int>(bounds.right - bounds.left, extent.cx);
  const int height = std::max<int>(bounds.bottom - bounds.top, extent.cy);
  SetWindowPos(label, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Shows the program's 16-colour icon in an icon control, at its size for dpi.
void ShowHeaderIcon(HWND image, UINT dpi) {
  const int size = Scale(kHeaderIconSize, dpi);
  const auto icon = static_cast<HICON>(
      LoadImageA(Instance(), MAKEINTRESOURCEA(kHeaderIconId), IMAGE_ICON, size, size, 0));
  const auto previous = reinterpret_cast<HICON>(
      SendMessageA(image, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0));
  if (previous != nullptr) DestroyIcon(previous);
}

// Places a control at its layout's bounds scaled to dpi. Edges are scaled,
// not sizes, so that controls aligned in the layout stay aligned.
void PlaceControl(HWND hwnd, const RECT& layout, UINT dpi) {
  const int left = Scale(layout.left, dpi);
  const int top = Scale(layout.top, dpi);
  MoveWindow(hwnd, left, top, Scale(layout.right, dpi) - left, Scale(layout.bottom, dpi) - top,
             TRUE);
  if (GetPropA(hwnd, kAutoSizeProp) != nullptr) FitToText(hwnd);
}

// Lays a control out again for a new DPI: its font, its icon, its bounds.
BOOL CALLBACK RescaleControl(HWND hwnd, LPARAM dpi_value) {
  const auto dpi = static_cast<UINT>(dpi_value);
  if (const auto font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0))) {
    LOGFONTA described = {};
    GetObjectA(font, sizeof described, &described);
    SendMessageA(hwnd, WM_SETFONT,
                 reinterpret_cast<WPARAM>(Font(described.lfWeight >= FW_BOLD, dpi)), FALSE);
  }
  if ((GetWindowLongPtrA(hwnd, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
      SendMessageA(hwnd, STM_GETICON, 0, 0) != 0) {
    ShowHeaderIcon(hwnd, dpi);
  }
  const auto* native = static_cast<TControl::Native*>(GetPropA(hwnd, kNativeProp));
  if (native != nullptr && native->layout) PlaceControl(hwnd, *native->layout, dpi);
  return TRUE;
}

// The frame of a form whose client area is client, at dpi.
RECT FrameAround(RECT client, DWORD style, DWORD ex_style, UINT dpi) {
  using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjust_for_dpi =
      User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  if (adjust_for_dpi == nullptr || !adjust_for_dpi(&client, style, FALSE, ex_style, dpi)) {
    AdjustWindowRectEx(&client, style, FALSE, ex_style);
  }
  return client;
}

}  // namespace

TApplication* Application = &application_object;

HWND ApplicationWindow() {
  HWND& window = application_state.window;
  if (window == nullptr) {
    RegisterWindowClasses();
    window = CreateWindowExA(kApplicationExStyle, kApplicationClass,
                             application_object.Title().c_str(), kApplicationStyle,
                             GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2,
                             0, 0, nullptr, nullptr, Instance(), nullptr);
    if (window == nullptr) FailWithLastError("Quinterel cannot create its application window.");
  }
  return window;
}

// --- TControl, TWinControl ---

TControl::TControl(std::unique_ptr<Native> native) : native_(std::move(native)) {
  SetPropA(native_->hwnd, kControlProp, this);
}

namespace {

// Takes the windows of the controls still alive under hwnd off it, so that
// destroying it leaves them to their controls.
void ReleaseChildControls(HWND hwnd) {
  std::vector<HWND> alive;
  for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetPropA(child, kControlProp) != nullptr) {
      alive.push_back(child);
    } else {
      ReleaseChildControls(child);
    }
  }
  for (HWND child : alive) {
    ShowWindow(child, SW_HIDE);
    SetParent(child, HWND_MESSAGE);
  }
}

}  // namespace

TControl::~TControl() {
  ReleaseChildControls(native_->hwnd);
  RemovePropA(native_->hwnd, kNativeProp);
  RemovePropA(native_->hwnd, kButtonProp);
  RemovePropA(native_->hwnd, kControlProp);
  RemovePropA(native_->hwnd, kColorProp);
  RemovePropA(native_->hwnd, kAutoSizeProp);
  RemovePropA(native_->hwnd, kLabelsProp);
  DestroyWindow(native_->hwnd);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  native_->layout = RECT{left, top, left + width, top + height};
  PlaceControl(native_->hwnd, *native_->layout, FormDpi(native_->hwnd));
}

void TControl::SetName(const std::string& /*name*/) {
  // Win32 looks controls up by handle or id; the name is for other backends.
}

void TWinControl::SetFocus() { ::SetFocus(HandleOf(*this)); }

bool TWinControl::Focused() const { return GetFocus() == HandleOf(*this); }

// --- TButton ---

TButton::TButton(TWinControl& parent, const std::string& caption)
    : TWinControl(
          Wrap(CreateChild("BUTTON", caption.c_str(), WS_TABSTOP | BS_PUSHBUTTON, 0, parent))) {
  SetPropA(HandleOf(*this), kButtonProp, this);
}

TForm* TButton::Form() const {
  const HWND root = GetAncestor(HandleOf(*this), GA_ROOT);
  FormState* state = root != nullptr && IsForm(root) ? StateOf(root) : nullptr;
  return state != nullptr ? state->form : nullptr;
}

void TButton::ShowDefault(bool is_default) {
  SendMessageA(HandleOf(*this), BM_SETSTYLE, is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() { SendMessageA(HandleOf(*this), BM_CLICK, 0, 0); }

// --- TLabel ---

TLabel::TLabel(TWinControl& parent, const std::string& caption)
    : TControl(Wrap(CreateChild("STATIC", caption.c_str(), SS_LEFT | SS_NOPREFIX, 0, parent))) {
  SetPropA(HandleOf(*this), kAutoSizeProp, reinterpret_cast<HANDLE>(1));
}

void TLabel::SetBold(bool bold) {
  const HWND label = HandleOf(*this);
  SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(Font(bold, FormDpi(label))), TRUE);
  FitToText(HandleOf(*this));
}

void TLabel::SetFocusControl(TWinControl& control) {
  SetPropA(HandleOf(*this), kLabelsProp, HandleOf(control));
}

// --- TEdit ---

TEdit::TEdit(TWinControl& parent)
    : TWinControl(
          Wrap(CreateChild("EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, parent))) {}

void TEdit::SetText(const std::string& text) {
  text_ = text;
  ShowText(HandleOf(*this), text);
}

void TEdit::SetReadOnly(bool read_only) {
  SendMessageA(HandleOf(*this), EM_SETREADONLY, read_only, 0);
}

void TEdit::SetColor(TColor color) { SetColorProp(HandleOf(*this), color); }

// --- TMemo ---

TMemo::TMemo(TWinControl& parent)
    : TWinControl(Wrap(CreateChild(
          "EDIT", "",
          // Without ES_AUTOHSCROLL a multi-line edit wraps a long line.
          WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
          WS_EX_CLIENTEDGE, parent))) {
  SendMessageA(HandleOf(*this), EM_SETLIMITTEXT, 0, 0);  // no limit beyond memory
}

void TMemo::ClearLines() {
  lines_ = std::make_shared<const conversion::EntryList>();
  ShowText(HandleOf(*this), "");
}

void TMemo::SetLines(conversion::EntryList lines) {
  lines_ = std::make_shared<const conversion::EntryList>(std::move(lines));
  std::string joined;
  for (const std::string_view line : *lines_) {
    if (!joined.empty()) joined += "\r\n";
    joined += line;
  }
  ShowText(HandleOf(*this), joined);
}

void TMemo::SetColor(TColor color) { SetColorProp(HandleOf(*this), color); }

void TMemo::SetVerticalScrollBar(bool shown) {
  const HWND memo = HandleOf(*this);
  const LONG_PTR style = GetWindowLongPtrA(memo, GWL_STYLE);
  SetWindowLongPtrA(memo, GWL_STYLE, shown ? style | WS_VSCROLL : style & ~WS_VSCROLL);
  SetWindowPos(memo, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// --- TProgressBar ---

TProgressBar::TProgressBar(TWinControl& parent)
    : TWinControl(Wrap(CreateChild(PROGRESS_CLASSA, "", 0, 0, parent))) {
  Update();
}

// The bar shows no text: its window text is only the name the system's
// accessibility layer reads for it.
void TProgressBar::SetAccessibleName(const std::string& name) {
  ShowText(HandleOf(*this), name);
}

void TProgressBar::Update() {
  const HWND bar = HandleOf(*this);
  SendMessageA(bar, PBM_SETRANGE32, minimum_, maximum_);
  SendMessageA(bar, PBM_SETPOS, position_, 0);
}

// --- TPanel, TBevel, TImage ---

TPanel::TPanel(TWinControl& parent)
    : TWinControl(
          Wrap(CreateChild(kPanelClass, "", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, parent))) {}

void TPanel::SetColor(TColor color) { SetColorProp(HandleOf(*this), color); }

TBevel::TBevel(TWinControl& parent, Shape shape)
    : TControl(Wrap(CreateChild(kBevelClass, "", 0, 0, parent))) {
  SetWindowLongPtrA(HandleOf(*this), GWLP_USERDATA, shape == Shape::kTopLine ? 0 : 1);
}

TImage::TImage(TWinControl& parent)
    : TControl(Wrap(CreateChild("STATIC", "", SS_ICON | SS_REALSIZEIMAGE, 0, parent))) {}

void TImage::ShowProgramIcon() { ShowHeaderIcon(HandleOf(*this), FormDpi(HandleOf(*this))); }

// --- TForm ---

namespace {

constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

// Owned by the application's window, a form has no task-bar button of its own.
HWND CreateForm(FormState* state) {
  const HWND form = CreateWindowExA(kFormExStyle, kFormClass, "", kFormStyle, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                    ApplicationWindow(), nullptr, Instance(), state);
  if (form == nullptr) FailWithLastError("Quinterel cannot create its window.");
  SetPropA(form, kDpiProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(DpiOf(form))));
  return form;
}

}  // namespace

TForm::TForm() : TWinControl(Wrap(CreateForm(new FormState))) {
  FormState* state = StateOf(HandleOf(*this));
  state->form = this;
  state->close_query = [this] { return CloseQuery(); };
}

TForm::~TForm() {
  const HWND form = HandleOf(*this);
  if (application_state.main_form == form) application_state.main_form = nullptr;
  std::erase(application_state.hidden_forms, form);
  delete StateOf(form);
  SetWindowLongPtrA(form, GWLP_USERDATA, 0);
  RemovePropA(form, kDpiProp);
}

void TForm::SetCaption(const std::string& caption) {
  ShowText(HandleOf(*this), caption);
}

void TForm::SetPlacement(int left, int top, int client_width, int client_height) {
  const HWND form = HandleOf(*this);
  const UINT dpi = FormDpi(form);
  const RECT frame = FrameAround({0, 0, Scale(client_width, dpi), Scale(client_height, dpi)},
                                 kFormStyle, kFormExStyle, dpi);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // The layout's place scaled too, but kept on the monitor's work area.
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromWindow(form, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  const TRect placed = KeptOnWorkArea(
      {Scale(left, dpi), Scale(top, dpi), width, height},
      {work.left, work.top, work.right - work.left, work.bottom - work.top});
  SetWindowPos(form, nullptr, placed.left, placed.top, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Show() {
  const HWND form = HandleOf(*this);
  // The task-bar button comes with the first form shown, restored if it was minimised.
  ShowWindow(ApplicationWindow(), SW_SHOWNOACTIVATE);
  ArrangeTabOrder(form);
  ShowWindow(form, SW_SHOW);
  UpdateWindow(form);
  if (HWND first = GetNextDlgTabItem(form, nullptr, FALSE)) ::SetFocus(first);
}

void TForm::Close() { SendMessageA(HandleOf(*this), WM_CLOSE, 0, 0); }

bool TForm::Visible() const { return IsWindowVisible(HandleOf(*this)) != FALSE; }

// Screen readers on Windows read the list and the bar as the system's own
// controls; a notice needs UI Automation, which these controls do without.
void TForm::Announce(const std::string&) {}

void TForm::SetMainForm() { application_state.main_form = HandleOf(*this); }

// --- TApplication ---

void TApplication::Initialize() { ApplicationWindow(); }

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  ShowText(ApplicationWindow(), title_);
}

void TApplication::Run(TForm& main_form) {
  main_form.SetMainForm();
  main_form.Show();
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) Dispatch(message);
}

void TApplication::ProcessMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));  // for the loop in Run
      return;
    }
    Dispatch(message);
  }
}

}  // namespace widgets
