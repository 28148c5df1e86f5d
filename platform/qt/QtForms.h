// What the Qt window classes give the rest of the Qt backend.
#pragma once

#include <QWidget>

#include "Forms.h"

namespace widgets {

// The widget that stands for control on screen.
QWidget* WidgetOf(const TControl& control);

}  // namespace widgets
