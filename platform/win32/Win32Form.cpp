// The form over Win32: its window and window procedure (Enter and Esc through
// the dialog manager, the focus kept across activation, minimising with the
// application's window, a new DPI), its Tab order and its place on the screen.
#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "WindowClasses.h"

namespace widgets {

FormState* StateOf(HWND form) {
  return reinterpret_cast<FormState*>(GetWindowLongPtrA(form, GWLP_USERDATA));
}

bool IsForm(HWND hwnd) {
  char name[32];
  return GetClassNameA(hwnd, name, sizeof name) > 0 && lstrcmpA(name, kFormClass) == 0;
}

namespace {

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

// The control with the given id anywhere under parent.
HWND FindDescendant(HWND parent, int id) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) == id) return child;
    if (HWND found = FindDescendant(child, id)) return found;
  }
  return nullptr;
}

}  // namespace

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

namespace {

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

// --- TForm ---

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

}  // namespace widgets
