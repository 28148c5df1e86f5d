// The controls over Qt: each is one QWidget placed by absolute geometry, as
// the form's fixed layout asks; the progress bar and the bevel are drawn here.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QTimer>
#include <algorithm>

#include "Accessibility.h"
#include "ControlWidgets.h"
#include "FormWidget.h"
#include "ProgramIcon.h"
#include "ShownText.h"

namespace widgets {

namespace {

const char kControlProperty[] = "zamblixControl";  // the TControl of a control's widget

QColor ColorOf(TColor color, const QPalette& palette) {
  switch (color) {
    case TColor::kButtonFace:
      return palette.color(QPalette::Button);
    case TColor::kWhite:
      return Qt::white;
  }
  return palette.color(QPalette::Button);
}

// The progress bar's view. It is drawn when its drawn length changes and no
// oftener, and then at most every kRedrawEveryMs, which keeps a step a file
// cheap on a folder of many files; screen readers hear of its value a tenth
// of the way at a time, since an event a file floods them (a reader drops
// what it is sent past a hundred waiting events, the end of the run with them).
class ProgressWidget final : public QProgressBar {
 public:
  explicit ProgressWidget(QWidget* parent) : QProgressBar(parent) {
    redraw_.setSingleShot(true);
    connect(&redraw_, &QTimer::timeout, this, [this] { Draw(); });
  }

  void Show(int minimum, int maximum, int position) {
    // An empty range would make Qt's bar an endless busy animation; show it empty.
    maximum = std::max(maximum, minimum + 1);
    position_ = std::clamp(position, minimum, maximum);
    const auto part = [&](int whole) {
      return static_cast<int>(static_cast<long long>(whole) * (position_ - minimum) /
                              (maximum - minimum));
    };
    if (minimum != this->minimum() || maximum != this->maximum()) {
      setRange(minimum, maximum);  // the bar's own value stays unset: paintEvent shows ours
      shown_length_ = -1;
    }
    if (const int length = part(width()); length != shown_length_) {
      shown_length_ = length;
      Redraw();
    }
    // Told as the run passes each tenth; going back to the start is no news.
    const int tenth = part(10);
    const bool news = tenth > spoken_tenth_;
    spoken_tenth_ = tenth;
    if (!news || !QAccessible::isActive()) return;
    QAccessibleValueChangeEvent changed(this, position_);
    QAccessible::updateAccessibility(&changed);
  }

  int Position() const { return position_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionProgressBar bar;
    initStyleOption(&bar);
    bar.progress = position_;
    painter.drawControl(QStyle::CE_ProgressBar, bar);
  }

 private:
  // The bar is drawn at once, or when kRedrawEveryMs has passed since it was
  // last drawn, rather than through update(): during a run the repaint that
  // update() posts waits for the window system's input to be handled, and
  // until then each time the run hands over the program's queued calls, Qt
  // wakes its event loop with a system call, one an entry.
  static constexpr int kRedrawEveryMs = 10;

  void Redraw() {
    if (!drawn_.isValid() || drawn_.hasExpired(kRedrawEveryMs)) {
      Draw();
    } else if (!redraw_.isActive()) {
      redraw_.start(kRedrawEveryMs - static_cast<int>(drawn_.elapsed()));
    }
  }
  void Draw() {
    redraw_.stop();
    repaint();
    drawn_.start();
  }

  QTimer redraw_;
  QElapsedTimer drawn_;
  int position_ = 0;
  int shown_length_ = -1;  // in pixels
  int spoken_tenth_ = 0;   // of the way, as screen readers last heard it
};

// The bar as screen readers see it: its value is the position shown.
class ProgressAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit ProgressAccessible(ProgressWidget* bar)
      : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QVariant currentValue() const override { return Bar()->Position(); }
  void setCurrentValue(const QVariant&) override {}  // the user cannot move it
  QVariant maximumValue() const override { return Bar()->maximum(); }
  QVariant minimumValue() const override { return Bar()->minimum(); }
  QVariant minimumStepSize() const override { return 1; }

 private:
  ProgressWidget* Bar() const { return static_cast<ProgressWidget*>(widget()); }
};

class BevelWidget final : public QWidget {
 public:
  BevelWidget(QWidget* parent, TBevel::Shape shape) : QWidget(parent), shape_(shape) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int y = shape_ == TBevel::Shape::kTopLine ? 0 : height() - 2;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, y, width() - 1, y);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, y + 1, width() - 1, y + 1);
  }

 private:
  TBevel::Shape shape_;
};

}  // namespace

QWidget* WidgetOf(const TControl& control) { return control.native().widget; }

TControl* ControlOf(const QWidget* widget) {
  return widget != nullptr
             ? static_cast<TControl*>(widget->property(kControlProperty).value<void*>())
             : nullptr;
}

void Paint(QWidget* widget, QPalette::ColorRole role, TColor color) {
  QPalette palette = widget->palette();
  palette.setColor(role, ColorOf(color, palette));
  widget->setPalette(palette);
}

QAccessibleInterface* AccessibleProgress(const QString&, QObject* object) {
  if (auto* bar = dynamic_cast<ProgressWidget*>(object)) return new ProgressAccessible(bar);
  return nullptr;
}

// --- TControl, TWinControl ---

TControl::TControl(std::unique_ptr<Native> native) : native_(std::move(native)) {
  native_->widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(this)));
}

namespace {

// Takes the widgets of the controls still alive under widget off it, so that
// deleting it leaves them to their controls.
void ReleaseChildControls(QWidget* widget) {
  for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (ControlOf(child) != nullptr) {
      child->hide();
      child->setParent(nullptr);
    } else {
      ReleaseChildControls(child);
    }
  }
}

}  // namespace

TControl::~TControl() {
  ReleaseChildControls(native_->widget);
  delete native_->widget;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  native_->widget->setGeometry(left, top, width, height);
}

void TControl::SetName(const std::string& name) {
  native_->widget->setObjectName(QString::fromStdString(name));
}

void TWinControl::SetFocus() {
  QWidget* widget = WidgetOf(*this);
  widget->setFocus(Qt::OtherFocusReason);
  if (auto* form = dynamic_cast<FormWidget*>(widget->window())) form->ShowEntersButton(widget);
}

bool TWinControl::Focused() const { return WidgetOf(*this)->hasFocus(); }

// --- TButton ---

TButton::TButton(TWinControl& parent, const std::string& caption)
    : TWinControl(Wrap(new QPushButton(ShownText(caption), WidgetOf(parent)))) {
  auto* button = As<QPushButton>(*this);
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, [this] {
    if (OnClick) OnClick();
  });
}

TForm* TButton::Form() const {
  FormWidget* form = FormOf(*this);
  return form != nullptr ? &form->form() : nullptr;
}

void TButton::ShowDefault(bool is_default) { As<QPushButton>(*this)->setDefault(is_default); }

void TButton::Click() { As<QPushButton>(*this)->click(); }

// --- TLabel ---

namespace {

// A label sizes itself to its text, as the system's labels do, so a wider
// font than the layout was drawn with never clips it.
void FitToText(QLabel* label) { label->setMinimumSize(label->sizeHint()); }

}  // namespace

TLabel::TLabel(TWinControl& parent, const std::string& caption)
    : TControl(Wrap(new QLabel(ShownText(caption), WidgetOf(parent)))) {
  FitToText(As<QLabel>(*this));
}

void TLabel::SetBold(bool bold) {
  auto* label = As<QLabel>(*this);
  QFont font = label->font();
  font.setBold(bold);
  label->setFont(font);
  FitToText(label);
}

void TLabel::SetFocusControl(TWinControl& control) {
  As<QLabel>(*this)->setBuddy(WidgetOf(control));
}

// --- TEdit ---

TEdit::TEdit(TWinControl& parent) : TWinControl(Wrap(new LineEdit(WidgetOf(parent)))) {}

void TEdit::SetText(const std::string& text) {
  text_ = text;
  auto* edit = As<QLineEdit>(*this);
  edit->setText(ShownText(text));
  edit->setCursorPosition(0);
}

void TEdit::SetReadOnly(bool read_only) { As<QLineEdit>(*this)->setReadOnly(read_only); }

void TEdit::SetColor(TColor color) { Paint(WidgetOf(*this), QPalette::Base, color); }
// --- TProgressBar ---

TProgressBar::TProgressBar(TWinControl& parent)
    : TWinControl(Wrap(new ProgressWidget(WidgetOf(parent)))) {
  auto* bar = As<ProgressWidget>(*this);
  bar->setTextVisible(false);
  bar->setFocusPolicy(Qt::NoFocus);
  Update();
}

void TProgressBar::SetAccessibleName(const std::string& name) {
  As<ProgressWidget>(*this)->setAccessibleName(ShownText(name));
}

void TProgressBar::Update() { As<ProgressWidget>(*this)->Show(minimum_, maximum_, position_); }

// --- TPanel, TBevel, TImage ---

TPanel::TPanel(TWinControl& parent) : TWinControl(Wrap(new QWidget(WidgetOf(parent)))) {
  WidgetOf(*this)->setFocusPolicy(Qt::NoFocus);
}

void TPanel::SetColor(TColor color) {
  QWidget* panel = WidgetOf(*this);
  panel->setAutoFillBackground(true);
  Paint(panel, QPalette::Window, color);
}

TBevel::TBevel(TWinControl& parent, Shape shape)
    : TControl(Wrap(new BevelWidget(WidgetOf(parent), shape))) {}

TImage::TImage(TWinControl& parent) : TControl(Wrap(new QLabel(WidgetOf(parent)))) {}

void TImage::ShowProgramIcon() {
  auto* image = As<QLabel>(*this);
  const QPixmap icon = ProgramIcon();
  image->setPixmap(icon);
  image->resize(icon.size());
}

}  // namespace widgets
