// The controls over Win32: native controls placed by pixel, a panel and a
// bevel of our own, and the colours and clicks their containers route.
#include <windows.h>
// commctrl.h needs windows.h before it.
#include <commctrl.h>

#include <algorithm>
#include <cassert>
#include <optional>
#include <string>
#include <vector>

#include "AnsiText.h"
#include "WindowClasses.h"

namespace widgets {

HWND HandleOf(const TControl& control) { return control.native().hwnd; }

namespace {

COLORREF ColorOf(TColor color) {
  switch (color) {
    case TColor::kButtonFace:
      return GetSysColor(COLOR_BTNFACE);
    case TColor::kWhite:
      return RGB(255, 255, 255);
  }
  // Reached only by a value outside the enumeration.
  return GetSysColor(COLOR_BTNFACE);
}

// System and stock brushes belong to the system, so whoever gets one must not delete it.
HBRUSH BrushOf(TColor color) {
  switch (color) {
    case TColor::kButtonFace:
      return GetSysColorBrush(COLOR_BTNFACE);
    case TColor::kWhite:
      return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  }
  return GetSysColorBrush(COLOR_BTNFACE);
}

// GetPropA gives null for a missing property, so SetColorProp stores the colour plus one: a colour
// of value 0 is kept as 1 and stays apart from no colour at all.
std::optional<TColor> ColorProp(HWND hwnd) {
  const auto stored = reinterpret_cast<INT_PTR>(GetPropA(hwnd, kColorProp));
  if (stored == 0) return std::nullopt;
  return static_cast<TColor>(stored - 1);
}

// Starting at 100 keeps the ids clear of IDOK (1) and IDCANCEL (2), which the dialog manager sends
// for Enter and Esc.
int NextControlId() {
  static int id = 100;
  return id++;
}

}  // namespace

void SetColorProp(HWND hwnd, TColor color) {
  SetPropA(hwnd, kColorProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(color) + 1));
  // Erases the background too, so that the new colour replaces the old one over the whole window.
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Controls are Unicode windows, so that a text shows every character its
// bytes stand for, whatever the system's ANSI code page.
HWND CreateChild(const char* window_class, const char* text, DWORD style, DWORD ex_style,
                 const TControl& parent) {
  // Created with no size; SetBounds places it later. For a child window the menu argument carries
  // the control's id.
  const HWND hwnd = CreateWindowExW(
      ex_style, platform::ToWideShown(window_class).c_str(), platform::ToWideShown(text).c_str(),
      WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, HandleOf(parent),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextControlId())), Instance(), nullptr);
  assert(hwnd != nullptr && "the window classes are registered at start-up");
  // A new control would otherwise draw in the old system font. The DPI is asked of the new window,
  // so this has to follow its creation.
  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(Font(false, FormDpi(hwnd))), FALSE);
  return hwnd;
}

void ShowText(HWND hwnd, std::string_view text) {
  SetWindowTextW(hwnd, platform::ToWideShown(text).c_str());
}

void ClickButton(HWND button) {
  if (button == nullptr || !IsWindowEnabled(button)) return;
  // A window without the property, such as a label, gives null and the click is dropped.
  if (auto* control = static_cast<TButton*>(GetPropA(button, kButtonProp))) {
    if (control->OnClick) control->OnClick();
  }
}

// What a form and a panel both do for the controls they hold: route clicks to
// the buttons' handlers and paint edits, labels and icons in their colours.
bool HandleContainerMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                            LRESULT& result) {
  // True means the message is dealt with and result is what the window procedure must return;
  // false leaves it to the caller.
  switch (message) {
    case WM_COMMAND:
      // BN_CLICKED is 0, the same code a menu command carries, so lparam, the control's handle, is
      // what tells the two apart.
      if (HIWORD(wparam) == BN_CLICKED && lparam != 0) {
        ClickButton(reinterpret_cast<HWND>(lparam));
        result = 0;
        return true;
      }
      return false;
    // A read-only or disabled edit asks with WM_CTLCOLORSTATIC, not WM_CTLCOLOREDIT. Handling both
    // alike keeps a TEdit's colour when SetReadOnly changes its state.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
      const auto child = reinterpret_cast<HWND>(lparam);
      std::optional<TColor> color = ColorProp(child);
      if (!color) color = ColorProp(hwnd);  // a label or icon takes its container's colour
      if (!color) return false;
      // The background colour fills the cells behind the text and the returned brush the rest of
      // the control, so both must come from the same colour.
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
  // Controls notify their direct parent, so a panel has to route clicks and colours for its own
  // children just as a form does.
  if (HandleContainerMessage(hwnd, message, wparam, lparam, result)) return result;
  if (message == WM_ERASEBKGND) {
    if (const std::optional<TColor> color = ColorProp(hwnd)) {
      RECT area;
      GetClientRect(hwnd, &area);
      FillRect(reinterpret_cast<HDC>(wparam), &area, BrushOf(*color));
      // Nonzero says the background is erased. Without a colour of its own the panel falls
      // through, and the default procedure erases with the class brush.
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
  // The user data is 0 for a top line and 1 otherwise, as the TBevel constructor sets it.
  const bool top_line = GetWindowLongPtrA(hwnd, GWLP_USERDATA) == 0;
  // The line is two pixels high, shadow above highlight. In a bevel 20 pixels high a bottom line
  // takes rows 18 and 19, a top line rows 0 and 1.
  const int y = top_line ? 0 : area.bottom - 2;
  RECT shadow = {0, y, area.right, y + 1};
  RECT highlight = {0, y + 1, area.right, y + 2};
  FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
  FillRect(dc, &highlight, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  EndPaint(hwnd, &paint);
  return 0;
}

// Only ever enlarges the label: at 80 by 13 with a text of 95 by 16 it becomes 95 by 16, and a
// shorter text later leaves that size alone.
void FitToText(HWND label) {
  char text[256];
  const int length = GetWindowTextA(label, text, sizeof text);
  const HDC dc = GetDC(label);
  const auto font = reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0));
  // A fresh device context holds the system font, so the label's own must be selected for the
  // measure to match what is drawn. The previous one goes back before the release.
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

// --- TControl, TWinControl ---

TControl::TControl(std::unique_ptr<Native> native) : native_(std::move(native)) {
  // Marks the window as a control's, which ReleaseChildControls looks for. The window keeps this
  // address, so the object must stay where it was built.
  SetPropA(native_->hwnd, kControlProp, this);
}

namespace {

// Takes the windows of the controls still alive under hwnd off it, so that
// destroying it leaves them to their controls.
void ReleaseChildControls(HWND hwnd) {
  // Collected first and moved afterwards, because SetParent changes the sibling chain the loop
  // walks.
  std::vector<HWND> alive;
  for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetPropA(child, kControlProp) != nullptr) {
      alive.push_back(child);
    } else {
      // A window that is no control's may still hold some deeper down. A control's own window is
      // not searched, as its children move along with it.
      ReleaseChildControls(child);
    }
  }
  for (HWND child : alive) {
    ShowWindow(child, SW_HIDE);
    // Under the message-only parent the window stays alive but unseen until its control's
    // destructor destroys it.
    SetParent(child, HWND_MESSAGE);
  }
}

}  // namespace

TControl::~TControl() {
  // Has to come before DestroyWindow, which destroys all descendants and would leave the surviving
  // controls with dead handles.
  ReleaseChildControls(native_->hwnd);
  // The properties go before the window does, so that messages sent during its destruction find no
  // pointer to this half-destroyed object.
  RemovePropA(native_->hwnd, kNativeProp);
  RemovePropA(native_->hwnd, kButtonProp);
  RemovePropA(native_->hwnd, kControlProp);
  RemovePropA(native_->hwnd, kColorProp);
  RemovePropA(native_->hwnd, kAutoSizeProp);
  RemovePropA(native_->hwnd, kLabelsProp);
  DestroyWindow(native_->hwnd);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // Keeps the bounds as given, as edges and not as sizes: SetBounds(10, 20, 75, 25) stores 10, 20,
  // 85, 45. The form's DPI is passed separately.
  native_->layout = RECT{left, top, left + width, top + height};
  PlaceControl(native_->hwnd, *native_->layout, FormDpi(native_->hwnd));
}

void TControl::SetName(const std::string& /*name*/) {
  // Win32 looks controls up by handle or id; the name is for other backends.
}

// The :: reaches the Win32 function, which this method's name hides.
void TWinControl::SetFocus() { ::SetFocus(HandleOf(*this)); }

bool TWinControl::Focused() const { return GetFocus() == HandleOf(*this); }

// --- TButton ---

TButton::TButton(TWinControl& parent, const std::string& caption)
    : TWinControl(
          Wrap(CreateChild("BUTTON", caption.c_str(), WS_TABSTOP | BS_PUSHBUTTON, 0, parent))) {
  // Stored as a TButton pointer, the type ClickButton casts it back to.
  SetPropA(HandleOf(*this), kButtonProp, this);
}

// Looks the form up through the window tree at each call; null when the topmost window is no form
// or has no state.
TForm* TButton::Form() const {
  const HWND root = GetAncestor(HandleOf(*this), GA_ROOT);
  FormState* state = root != nullptr && IsForm(root) ? StateOf(root) : nullptr;
  return state != nullptr ? state->form : nullptr;
}

void TButton::ShowDefault(bool is_default) {
  SendMessageA(HandleOf(*this), BM_SETSTYLE, is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// Makes the button notify its parent, so the handler runs by the same path as a mouse click,
// through HandleContainerMessage and ClickButton, before this returns.
void TButton::Click() { SendMessageA(HandleOf(*this), BM_CLICK, 0, 0); }

// --- TLabel ---

TLabel::TLabel(TWinControl& parent, const std::string& caption)
    : TControl(Wrap(CreateChild("STATIC", caption.c_str(), SS_LEFT | SS_NOPREFIX, 0, parent))) {
  SetPropA(HandleOf(*this), kAutoSizeProp, reinterpret_cast<HANDLE>(1));
}

void TLabel::SetBold(bool bold) {
  const HWND label = HandleOf(*this);
  SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(Font(bold, FormDpi(label))), TRUE);
  // Must follow the font change, since FitToText measures with the font the label reports.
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
  // Keeps the bytes as given: the window holds only their shown reading, from which ill-formed
  // bytes could not be recovered.
  text_ = text;
  ShowText(HandleOf(*this), text);
}

void TEdit::SetReadOnly(bool read_only) {
  SendMessageA(HandleOf(*this), EM_SETREADONLY, read_only, 0);
}

void TEdit::SetColor(TColor color) { SetColorProp(HandleOf(*this), color); }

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
  // The range goes first because the bar clamps a position to its current range: moving from
  // 0..100 to 0..500 at 300, the other order would stop at 100.
  SendMessageA(bar, PBM_SETRANGE32, minimum_, maximum_);
  SendMessageA(bar, PBM_SETPOS, position_, 0);
}

// --- TPanel, TBevel, TImage ---

TPanel::TPanel(TWinControl& parent)
    : TWinControl(
          Wrap(CreateChild(kPanelClass, "", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, parent))) {}

// Labels and icons without a colour of their own take this one too when they ask their container.
void TPanel::SetColor(TColor color) { SetColorProp(HandleOf(*this), color); }

TBevel::TBevel(TWinControl& parent, Shape shape)
    : TControl(Wrap(CreateChild(kBevelClass, "", 0, 0, parent))) {
  SetWindowLongPtrA(HandleOf(*this), GWLP_USERDATA, shape == Shape::kTopLine ? 0 : 1);
}

// SS_REALSIZEIMAGE keeps the control from resizing itself to its icon, so the bounds from
// SetBounds stand.
TImage::TImage(TWinControl& parent)
    : TControl(Wrap(CreateChild("STATIC", "", SS_ICON | SS_REALSIZEIMAGE, 0, parent))) {}

void TImage::ShowProgramIcon() { ShowHeaderIcon(HandleOf(*this), FormDpi(HandleOf(*this))); }

}  // namespace widgets
