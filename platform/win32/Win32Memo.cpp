// The memo over Win32: the system's read-only multi-line edit, its text the
// memo's lines joined.
#include <windows.h>

#include <string>
#include <utility>

#include "WindowClasses.h"

namespace widgets {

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

}  // namespace widgets
