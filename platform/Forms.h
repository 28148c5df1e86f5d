// The window classes the program is written against: a form and the standard
// controls it holds, with the application object that runs them. Texts are
// byte strings like the file names they show, each backend reading them as its
// system does. Each backend (Qt, Win32) implements this header; nothing here
// names a toolkit.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "EntryList.h"

namespace widgets {

// Colours the controls are painted in, from the system's scheme.
enum class TColor { kButtonFace, kWhite };

class TForm;
class TWinControl;

// Anything placed on a form, at a position relative to its parent's client area.
//
// Ownership: a control's native control (widget, window handle) belongs to
// the TControl alone, which makes it and destroys it. A toolkit's parent never
// destroys it: a control destroyed while controls placed on it still live
// first takes their native controls off it, hidden, and leaves each to its
// own control. So a form may hold its controls as fields in any order; the
// usual order, each after the control it is placed on, destroys children first.
class TControl {
 public:
  struct Native;  // the backend's control: a widget, a window handle

  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl();

  void SetBounds(int left, int top, int width, int height);
  // Names the control, for tests and for anything that looks controls up.
  void SetName(const std::string& name);
  Native& native() const { return *native_; }

 protected:
  explicit TControl(std::unique_ptr<Native> native);

 private:
  std::unique_ptr<Native> native_;
};

// A control that can hold the focus or other controls.
class TWinControl : public TControl {
 public:
  // Position in the Tab key's order among the controls of the same parent.
  void SetTabOrder(int tab_order) { tab_order_ = tab_order; }
  // None for a control the Tab key passes over (its children may still take it).
  std::optional<int> TabOrder() const { return tab_order_; }
  void SetFocus();
  bool Focused() const;

 protected:
  using TControl::TControl;

 private:
  std::optional<int> tab_order_;
};

class TButton final : public TWinControl {
 public:
  // caption marks its access key with '&'.
  TButton(TWinControl& parent, const std::string& caption);
  ~TButton() override;
  // Enter clicks the default button unless the focused control takes the key.
  // A form has one default button at most: the last one set.
  void SetDefault(bool is_default);
  // Esc clicks the cancel button, one a form at most as well.
  void SetCancel(bool is_cancel);
  // Runs the handler as a click by the user would.
  void Click();

  std::function<void()> OnClick;

 private:
  TForm* Form() const;                // the form it sits on; each backend finds it
  void ShowDefault(bool is_default);  // how the default button looks; each backend's own
  // Puts this button in the form's slot (its default or cancel button), or
  // takes it out if it is there.
  void Fill(TButton* TForm::*slot, bool filled);

  // The form that has named it its default or cancel button, kept, as a
  // button taken off its form (see TControl) no longer finds it.
  TForm* naming_form_ = nullptr;
};

class TLabel final : public TControl {
 public:
  TLabel(TWinControl& parent, const std::string& caption);
  void SetBold(bool bold);
  // Makes the label the name of control, the one it stands beside, for
  // assistive technology.
  void SetFocusControl(TWinControl& control);
};

// A single-line edit.
class TEdit final : public TWinControl {
 public:
  explicit TEdit(TWinControl& parent);
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  void SetReadOnly(bool read_only);
  void SetColor(TColor color);

 private:
  std::string text_;  // exactly as set; the control shows what it reads as
};

// A read-only multi-line edit holding a list of entries, one a line, never
// wrapped. However long the list, filling it costs no more than moving it in.
class TMemo final : public TWinControl {
 public:
  explicit TMemo(TWinControl& parent);
  int LineCount() const { return static_cast<int>(lines_->size()); }
  std::string_view Line(int index) const { return (*lines_)[index]; }
  // The lines, shared: they stay as they are while held, whatever the memo
  // shows meanwhile.
  std::shared_ptr<const conversion::EntryList> Lines() const { return lines_; }
  void ClearLines();
  void SetLines(conversion::EntryList lines);
  void SetColor(TColor color);
  void SetVerticalScrollBar(bool shown);

 private:
  std::shared_ptr<const conversion::EntryList> lines_ =
      std::make_shared<const conversion::EntryList>();
};

class TProgressBar final : public TWinControl {
 public:
  explicit TProgressBar(TWinControl& parent);
  void SetRange(int minimum, int maximum);
  int Max() const { return maximum_; }
  void SetStep(int step) { step_ = step; }
  // Names the bar for assistive technology, as no label stands beside it.
  void SetAccessibleName(const std::string& name);
  // Advances the position by the step, up to the maximum.
  void StepIt();
  int Position() const { return position_; }
  void SetPosition(int position);

 private:
  void Update();  // shows the state below; each backend has its own

  int minimum_ = 0;
  int maximum_ = 100;
  int step_ = 1;
  int position_ = 0;
};

// A container for other controls.
class TPanel final : public TWinControl {
 public:
  explicit TPanel(TWinControl& parent);
  void SetColor(TColor color);
};

// A line drawn along one edge, separating parts of a form.
class TBevel final : public TControl {
 public:
  enum class Shape { kTopLine, kBottomLine };
  TBevel(TWinControl& parent, Shape shape);
};

// A picture, sized to itself.
class TImage final : public TControl {
 public:
  explicit TImage(TWinControl& parent);
  // Shows the program's own icon.
  void ShowProgramIcon();
};

// A top-level window of fixed size.
class TForm : public TWinControl {
 public:
  ~TForm() override;

  void SetCaption(const std::string& caption);
  // Places the window on the screen and fixes the size of its client area.
  void SetPlacement(int left, int top, int client_width, int client_height);
  // Shows the window, focusing the first control in Tab order.
  void Show();
  // Asks the window to close, as its title bar's close button does.
  void Close();
  bool Visible() const;
  // Makes closing this window end the application's event loop.
  void SetMainForm();
  // Tells the user of a screen reader what just happened, as a notice from
  // this window that shows nothing and leaves the focus where it is.
  void Announce(const std::string& text);

  // The button Enter clicks: the focused button, which looks the default one
  // while it has the focus, else the default button; none for none.
  TButton* EnterButton(TButton* focused_button) const {
    return focused_button != nullptr ? focused_button : default_button_;
  }
  TButton* CancelButton() const { return cancel_button_; }

 protected:
  TForm();
  // Asked before the window closes, whatever closes it; false keeps it open.
  virtual bool CloseQuery() { return true; }

 private:
  friend class TButton;  // the default and cancel buttons name themselves
  TButton* default_button_ = nullptr;
  TButton* cancel_button_ = nullptr;
};

// The program's application object: the event loop and the windows it runs.
class TApplication {
 public:
  void Initialize();
  // The name the desktop shows for the program, on its task-bar button.
  void SetTitle(const std::string& title);
  const std::string& Title() const { return title_; }
  // Runs the event loop until main_form closes; its closing ends the program
  // whatever other windows are open.
  void Run(TForm& main_form);
  // Handles the window events that are waiting, then returns: at once those
  // the program posted itself, and the window system's at most a few
  // milliseconds late, so that a loop may call it once per step.
  void ProcessMessages();

 private:
  std::string title_;
};

extern TApplication* Application;

// What every backend applies the same way to its windows.

// A rectangle on the screen, in pixels.
struct TRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Where a window goes to stay on the work area (the screen less its task bars):
// moved no further than it must, and where it cannot fit, its top left corner
// on the work area, as that holds the title bar.
TRect KeptOnWorkArea(TRect window, const TRect& work_area);

// The order the Tab key visits the children of one parent in, given each
// child's tab order in the order the parent holds them: the indices of those
// that have one, by it, equal ones as held.
std::vector<std::size_t> InTabOrder(const std::vector<std::optional<int>>& tab_orders);

}  // namespace widgets
