// DPI and fonts: each control's layout, font and icon scaled to its form's
// DPI, from 96, and scaled again when the form moves to a monitor of another.
#include <windows.h>

#include <map>
#include <utility>

#include "WindowClasses.h"

namespace widgets {

namespace {

// A function of user32 that older systems lack, or nullptr there.
template <typename Function>
Function User32Function(const char* name) {
  const FARPROC function = GetProcAddress(GetModuleHandleA("user32.dll"), name);
  return reinterpret_cast<Function>(reinterpret_cast<void*>(function));
}

}  // namespace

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

}  // namespace widgets
