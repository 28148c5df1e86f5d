// What the Win32 window classes give the rest of the Win32 backend.
#pragma once

#include <windows.h>

#include "Forms.h"

namespace widgets {

// The window that stands for control on screen.
HWND HandleOf(const TControl& control);

// The application object's own window: hidden from view, it carries the
// application's title and task-bar button and owns every form. Created on
// first use.
HWND ApplicationWindow();

}  // namespace widgets
