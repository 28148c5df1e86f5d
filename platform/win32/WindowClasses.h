// What the files of the Win32 window classes share: the native control, the
// names of the window classes and of the properties kept on windows, and what
// each file gives the others.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Forms.h"
#include "Win32Forms.h"

namespace widgets {

struct TControl::Native {
  HWND hwnd;
  std::optional<RECT> layout;  // the bounds last set, at the layout's DPI
};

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

// The application's window and what it keeps of the forms it owns.
struct ApplicationState {
  HWND window = nullptr;
  HWND main_form = nullptr;        // closing it ends the event loop
  std::vector<HWND> hidden_forms;  // hidden while the window is minimised, top first
};

extern ApplicationState application_state;

// What a form's window keeps of its form.
struct FormState {
  TForm* form = nullptr;
  HWND focused_control = nullptr;  // had the focus when the form was last deactivated
  std::function<bool()> close_query;
};

inline HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

inline std::unique_ptr<TControl::Native> Wrap(HWND hwnd) {
  auto native = std::make_unique<TControl::Native>(TControl::Native{hwnd, std::nullopt});
  SetPropA(hwnd, kNativeProp, native.get());
  return native;
}

// The application's window (Win32Application.cpp).

// Says what failed, with the system's reason, and ends the program: without
// its windows it has nothing to show.
[[noreturn]] void FailWithLastError(const char* what);
void RegisterWindowClasses();

// DPI and fonts (Win32Dpi.cpp).

// The DPI a window is shown at: its monitor's where the system says
// (Windows 10 1607 and later), else the system's own.
UINT DpiOf(HWND hwnd);
// The DPI the form holding a control is laid out at.
UINT FormDpi(HWND control);
// A length of the layout in pixels at dpi.
int Scale(int length, UINT dpi);
// The window's 8-point font at dpi; bold for captions.
HFONT Font(bool bold, UINT dpi);
// Shows the program's 16-colour icon in an icon control, at its size for dpi.
void ShowHeaderIcon(HWND image, UINT dpi);
// Places a control at its layout's bounds scaled to dpi.
void PlaceControl(HWND hwnd, const RECT& layout, UINT dpi);
// Lays a control out again for a new DPI: its font, its icon, its bounds.
BOOL CALLBACK RescaleControl(HWND hwnd, LPARAM dpi_value);
// The frame of a form whose client area is client, at dpi.
RECT FrameAround(RECT client, DWORD style, DWORD ex_style, UINT dpi);

// The form (Win32Form.cpp).

FormState* StateOf(HWND form);
bool IsForm(HWND hwnd);
LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// The controls (Win32Controls.cpp).

// Controls are Unicode windows, so that a text shows every character its
// bytes stand for, whatever the system's ANSI code page.
HWND CreateChild(const char* window_class, const char* text, DWORD style, DWORD ex_style,
                 const TControl& parent);
void ShowText(HWND hwnd, std::string_view text);
void SetColorProp(HWND hwnd, TColor color);
// Sizes a label to its text, never smaller than it was placed.
void FitToText(HWND label);
// Runs the handler of button's TButton, unless it is disabled.
void ClickButton(HWND button);
// What a form and a panel both do for the controls they hold: route clicks to
// the buttons' handlers and paint edits, labels and icons in their colours.
bool HandleContainerMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                            LRESULT& result);
LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK BevelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace widgets
