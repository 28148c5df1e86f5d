// What the files of the Qt window classes share: the widget each control is,
// and the small helpers that make and find controls' widgets.
#pragma once

#include <QAccessibleInterface>
#include <QPalette>
#include <QWidget>
#include <cassert>
#include <memory>

#include "Forms.h"
#include "QtForms.h"

namespace widgets {

struct TControl::Native {
  QWidget* widget;
};

// The control a widget is, or nullptr for a part of one or for none.
TControl* ControlOf(const QWidget* widget);

template <typename Widget>
Widget* As(const TControl& control) {
  auto* widget = static_cast<Widget*>(WidgetOf(control));
  assert(dynamic_cast<Widget*>(WidgetOf(control)) && "a control is always its own kind");
  return widget;
}

inline std::unique_ptr<TControl::Native> Wrap(QWidget* widget) {
  return std::make_unique<TControl::Native>(TControl::Native{widget});
}

// Gives widget's colour role the colour, from its palette's scheme.
void Paint(QWidget* widget, QPalette::ColorRole role, TColor color);

// The accessible interfaces of the memo, the form and the progress bar, each
// from the file of its control.
QAccessibleInterface* AccessibleMemo(const QString& class_name, QObject* object);
QAccessibleInterface* AccessibleForm(const QString& class_name, QObject* object);
QAccessibleInterface* AccessibleProgress(const QString& class_name, QObject* object);

// Installs the accessible interfaces of the controls drawn here and of Qt's
// line edits, once.
void InstallFactories();

}  // namespace widgets
