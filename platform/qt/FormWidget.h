// The form's window as the Qt window classes make it.
#pragma once

#include <QWidget>
#include <functional>

#include "Forms.h"

class QCloseEvent;
class QKeyEvent;

namespace widgets {

// The form's window: it routes Enter and Esc to the buttons its form names
// and asks the form before it closes.
class FormWidget final : public QWidget {
 public:
  FormWidget(TForm& form, std::function<bool()> close_query);

  // As in a dialog box, a focused button looks like the one Enter clicks, as
  // it is; the default button looks so again once the focus leaves buttons.
  // Told of every focus change, and of focus given while the window is not
  // active (after a dialog, without a window manager), which Qt reports only
  // once the window is active again.
  void ShowEntersButton(QWidget* now);

  TForm& form() const { return form_; }
  // Closing it then ends the application's event loop.
  void SetMainForm() { is_main_form_ = true; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  TForm& form_;
  std::function<bool()> close_query_;
  bool is_main_form_ = false;
};

// The form window control sits in, or nullptr while it is on none.
FormWidget* FormOf(const TControl& control);

}  // namespace widgets
