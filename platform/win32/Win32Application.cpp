// The application object over Win32: its own unseen window, which carries the
// task-bar button and owns the forms, the window classes, and the event loop,
// which gives each form's messages to the dialog manager (IsDialogMessage)
// for Tab, Enter, Esc and access keys.
#include <windows.h>
// commctrl.h needs windows.h before it.
#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "WindowClasses.h"

namespace widgets {

namespace {

// A popup with a caption, so it has a system menu and a minimised state, but
// no minimum size: zero-sized, nothing of it is seen. Unowned and not a tool
// window, it has the task-bar button; the forms it owns have none.
constexpr DWORD kApplicationStyle =
    WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kApplicationExStyle = WS_EX_APPWINDOW;

TApplication application_object;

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

}  // namespace

ApplicationState application_state;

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

namespace {

// Hands a message to the dialog manager of its form, or dispatches it.
void Dispatch(MSG& message) {
  const HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  if (root != nullptr && IsForm(root) && IsDialogMessageA(root, &message)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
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
