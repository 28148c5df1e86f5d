// The window classes over Qt Widgets: each control is one QWidget placed by
// absolute geometry, as the form's fixed layout asks.
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "Forms.h"
#include "ProgramIcon.h"
#include "ShownText.h"

namespace widgets {

struct TControl::Native {
  QWidget* widget;
};

namespace {

TApplication application_object;

const char kTabOrderProperty[] = "zamblixTabOrder";

QWidget* WidgetOf(const TControl& control) { return control.native().widget; }

template <typename Widget>
Widget* As(const TControl& control) {
  auto* widget = static_cast<Widget*>(WidgetOf(control));
  assert(dynamic_cast<Widget*>(WidgetOf(control)) && "a control is always its own kind");
  return widget;
}

std::unique_ptr<TControl::Native> Wrap(QWidget* widget) {
  return std::make_unique<TControl::Native>(TControl::Native{widget});
}

QColor ColorOf(TColor color, const QPalette& palette) {
  switch (color) {
    case TColor::kButtonFace:
      return palette.color(QPalette::Button);
    case TColor::kWhite:
      return Qt::white;
  }
  return palette.color(QPalette::Button);
}

void Paint(QWidget* widget, QPalette::ColorRole role, TColor color) {
  QPalette palette = widget->palette();
  palette.setColor(role, ColorOf(color, palette));
  widget->setPalette(palette);
}

// The focusable controls under parent, in Tab order, parents before children.
void CollectTabChain(QWidget* parent, std::vector<QWidget*>& chain) {
  std::vector<QWidget*> children;
  for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->property(kTabOrderProperty).isValid()) children.push_back(child);
  }
  std::stable_sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) {
    return a->property(kTabOrderProperty).toInt() < b->property(kTabOrderProperty).toInt();
  });
  for (QWidget* child : children) {
    if ((child->focusPolicy() & Qt::TabFocus) != 0) chain.push_back(child);
    CollectTabChain(child, chain);
  }
}

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The form's window: it routes Enter and Esc to the default and cancel buttons
// and asks the form before it closes.
class FormWidget final : public QWidget {
 public:
  explicit FormWidget(std::function<bool()> close_query) : close_query_(std::move(close_query)) {
    // As in a dialog box, a focused button looks like the one Enter clicks, as
    // it is; the default button looks so again once the focus leaves buttons.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (now == nullptr || now->window() != this) return;
      auto* focused_button = qobject_cast<QPushButton*>(now);
      for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setDefault(focused_button != nullptr ? button == focused_button
                                                     : button == default_button);
      }
    });
  }

  QPushButton* default_button = nullptr;
  QPushButton* cancel_button = nullptr;
  bool is_main_form = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    QPushButton* target = nullptr;
    if (IsEnter(event->key())) {
      // Outside a dialog a Qt button lets Enter pass; here it clicks the button.
      auto* focused = qobject_cast<QPushButton*>(focusWidget());
      target = focused != nullptr ? focused : default_button;
    } else if (event->key() == Qt::Key_Escape) {
      target = cancel_button;
    }
    if (target == nullptr || !target->isEnabled()) {
      QWidget::keyPressEvent(event);
      return;
    }
    event->accept();
    target->click();
  }

  void closeEvent(QCloseEvent* event) override {
    if (!close_query_()) {
      event->ignore();
      return;
    }
    event->accept();
    if (is_main_form) QApplication::quit();
  }

 private:
  std::function<bool()> close_query_;
};

FormWidget* FormOf(const TControl& control) {
  return dynamic_cast<FormWidget*>(WidgetOf(control)->window());
}

QAccessibleInterface* AccessibleMemo(const QString& class_name, QObject* object);

// The memo's view: it draws only the lines in sight, straight from the memo's
// list, so a folder of a million files fills it at once. Enter stays with it
// rather than reaching the form.
class MemoWidget final : public QAbstractScrollArea {
 public:
  MemoWidget(QWidget* parent, const std::vector<std::string>& lines)
      : QAbstractScrollArea(parent), lines_(lines) {
    static const bool accessible_memo_known = (QAccessible::installFactory(AccessibleMemo), true);
    (void)accessible_memo_known;
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);
  }

  // Called whenever the memo's lines changed.
  void LinesChanged();

  int LineCount() const { return static_cast<int>(lines_.size()); }
  // The line as the memo shows it: the one place its bytes become text.
  QString LineText(int line) const { return ShownText(lines_[line]); }
  // Where the line is drawn in the viewport; empty while it is out of sight.
  QRect LineRect(int line) const {
    const int first = verticalScrollBar()->value();
    if (line < first || line > first + VisibleLines()) return QRect();
    const int spacing = fontMetrics().lineSpacing();
    return QRect(kMargin, kMargin + (line - first) * spacing, viewport()->width() - 2 * kMargin,
                 spacing);
  }
  // The line drawn at a point of the viewport, or -1.
  int LineAt(QPoint point) const {
    if (point.y() < kMargin || !viewport()->rect().contains(point)) return -1;
    const int line =
        verticalScrollBar()->value() + (point.y() - kMargin) / fontMetrics().lineSpacing();
    return line < LineCount() ? line : -1;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const int ascent = fontMetrics().ascent();
    const int first = verticalScrollBar()->value();
    const int last = std::min(first + VisibleLines() + 1, LineCount());
    for (int line = first; line < last; ++line) {
      painter.drawText(kMargin, LineRect(line).top() + ascent, LineText(line));
    }
    if (hasFocus()) {  // nothing else shows that the list holds the focus
      QStyleOptionFocusRect frame;
      frame.initFrom(this);
      frame.rect = viewport()->rect();
      frame.backgroundColor = palette().color(QPalette::Base);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
  }

  void focusInEvent(QFocusEvent* event) override {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
  }

  void focusOutEvent(QFocusEvent* event) override {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
  }

  void resizeEvent(QResizeEvent* event) override {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
  }

  void keyPressEvent(QKeyEvent* event) override {
    QScrollBar* bar = verticalScrollBar();
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        break;
      case Qt::Key_Up:
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
      case Qt::Key_Down:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
      case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
      case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
      case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
      case Qt::Key_End:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
      default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
  }

 private:
  static constexpr int kMargin = 2;  // between the frame and the text

  int VisibleLines() const {
    return std::max(1, (viewport()->height() - 2 * kMargin) / fontMetrics().lineSpacing());
  }

  void UpdateScrollRange() {
    const int visible = VisibleLines();
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(lines_.size()) - visible));
  }

  const std::vector<std::string>& lines_;
};

// One line of the memo as assistive technology sees it: a list item named by
// its text. Made only when asked for, so a long list costs nothing until read.
class MemoLineAccessible final : public QAccessibleInterface {
 public:
  MemoLineAccessible(MemoWidget* memo, int line) : memo_(memo), line_(line) {}

  bool isValid() const override { return memo_ != nullptr && line_ < memo_->LineCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return memo_ != nullptr ? memo_->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(memo_.data());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text type) const override {
    return type == QAccessible::Name && isValid() ? memo_->LineText(line_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const QRect line = isValid() ? memo_->LineRect(line_) : QRect();
    if (line.isEmpty()) return QRect();
    return QRect(memo_->viewport()->mapToGlobal(line.topLeft()), line.size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.readOnly = true;
    state.invisible = rect().isEmpty();
    state.offscreen = state.invisible;
    return state;
  }

  int line() const { return line_; }

 private:
  QPointer<MemoWidget> memo_;
  int line_;
};

// The memo as assistive technology sees it: a read-only list of its lines,
// named by the label that names the memo.
class MemoAccessible final : public QAccessibleWidget {
 public:
  explicit MemoAccessible(MemoWidget* memo) : QAccessibleWidget(memo, QAccessible::List) {}
  ~MemoAccessible() override { ForgetLines(); }

  // Drops the line items handed out, whose lines are gone.
  void ForgetLines() {
    for (const auto& [line, id] : items_) QAccessible::deleteAccessibleInterface(id);
    items_.clear();
  }

  int childCount() const override { return Memo()->LineCount(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    if (const auto found = items_.find(index); found != items_.end()) {
      return QAccessible::accessibleInterface(found->second);
    }
    auto* item = new MemoLineAccessible(Memo(), index);
    items_.emplace(index, QAccessible::registerAccessibleInterface(item));
    return item;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* item = dynamic_cast<const MemoLineAccessible*>(child);
    return item != nullptr && item->parent() == this ? item->line() : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const int line = Memo()->LineAt(Memo()->viewport()->mapFromGlobal(QPoint(x, y)));
    return line < 0 ? nullptr : child(line);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    return state;
  }

 private:
  MemoWidget* Memo() const { return static_cast<MemoWidget*>(widget()); }

  mutable std::unordered_map<int, QAccessible::Id> items_;  // by line
};

QAccessibleInterface* AccessibleMemo(const QString&, QObject* object) {
  if (auto* memo = dynamic_cast<MemoWidget*>(object)) return new MemoAccessible(memo);
  return nullptr;
}

void MemoWidget::LinesChanged() {
  UpdateScrollRange();
  verticalScrollBar()->setValue(0);
  viewport()->update();
  if (!QAccessible::isActive()) return;
  static_cast<MemoAccessible*>(QAccessible::queryAccessibleInterface(this))->ForgetLines();
  // As Qt's own lists announce a new model: readers ask for the items again.
  QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
  QAccessible::updateAccessibility(&event);
}

// The progress bar's view. Qt redraws a bar for every new value; this one
// passes a value on only when the drawn length changes, which keeps a step a
// file cheap on a folder of many files.
class ProgressWidget final : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;

  void Show(int minimum, int maximum, int position) {
    // An empty range would make Qt's bar an endless busy animation; show it empty.
    maximum = std::max(maximum, minimum + 1);
    const int length = static_cast<int>(static_cast<long long>(width()) * (position - minimum) /
                                        (maximum - minimum));
    if (minimum == this->minimum() && maximum == this->maximum() && length == shown_length_) {
      return;
    }
    shown_length_ = length;
    setRange(minimum, maximum);
    setValue(position);
  }

 private:
  int shown_length_ = -1;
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

TApplication* Application = &application_object;

// --- TControl, TWinControl ---

TControl::TControl(std::unique_ptr<Native> native) : native_(std::move(native)) {}

TControl::~TControl() { delete native_->widget; }

void TControl::SetBounds(int left, int top, int width, int height) {
  native_->widget->setGeometry(left, top, width, height);
}

void TControl::SetName(const std::string& name) {
  native_->widget->setObjectName(QString::fromStdString(name));
}

void TWinControl::SetTabOrder(int tab_order) {
  WidgetOf(*this)->setProperty(kTabOrderProperty, tab_order);
}

void TWinControl::SetFocus() { WidgetOf(*this)->setFocus(Qt::OtherFocusReason); }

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

void TButton::SetDefault(bool is_default) {
  auto* button = As<QPushButton>(*this);
  button->setDefault(is_default);
  if (FormWidget* form = FormOf(*this)) {
    if (is_default) {
      form->default_button = button;
    } else if (form->default_button == button) {
      form->default_button = nullptr;
    }
  }
}

void TButton::SetCancel(bool is_cancel) {
  auto* button = As<QPushButton>(*this);
  if (FormWidget* form = FormOf(*this)) {
    if (is_cancel) {
      form->cancel_button = button;
    } else if (form->cancel_button == button) {
      form->cancel_button = nullptr;
    }
  }
}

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

TEdit::TEdit(TWinControl& parent) : TWinControl(Wrap(new QLineEdit(WidgetOf(parent)))) {}

void TEdit::SetText(const std::string& text) {
  text_ = text;
  auto* edit = As<QLineEdit>(*this);
  edit->setText(ShownText(text));
  edit->setCursorPosition(0);
}

void TEdit::SetReadOnly(bool read_only) { As<QLineEdit>(*this)->setReadOnly(read_only); }

void TEdit::SetColor(TColor color) { Paint(WidgetOf(*this), QPalette::Base, color); }

// --- TMemo ---

TMemo::TMemo(TWinControl& parent) : TWinControl(Wrap(new MemoWidget(WidgetOf(parent), lines_))) {}

void TMemo::ClearLines() {
  std::vector<std::string>().swap(lines_);  // its memory too: a refill of a large folder follows
  As<MemoWidget>(*this)->LinesChanged();
}

void TMemo::SetLines(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  As<MemoWidget>(*this)->LinesChanged();
}

void TMemo::SetColor(TColor color) { Paint(WidgetOf(*this), QPalette::Base, color); }

void TMemo::SetVerticalScrollBar(bool shown) {
  As<MemoWidget>(*this)->setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOn
                                                          : Qt::ScrollBarAlwaysOff);
}

// --- TProgressBar ---

TProgressBar::TProgressBar(TWinControl& parent)
    : TWinControl(Wrap(new ProgressWidget(WidgetOf(parent)))) {
  auto* bar = As<ProgressWidget>(*this);
  bar->setTextVisible(false);
  bar->setFocusPolicy(Qt::NoFocus);
  Update();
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

// --- TForm ---

TForm::TForm() : TWinControl(Wrap(new FormWidget([this] { return CloseQuery(); }))) {
  QWidget* window = WidgetOf(*this);
  window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  window->setFont(font);
}

TForm::~TForm() = default;

void TForm::SetCaption(const std::string& caption) {
  WidgetOf(*this)->setWindowTitle(ShownText(caption));
}

void TForm::SetPlacement(int left, int top, int client_width, int client_height) {
  QWidget* window = WidgetOf(*this);
  window->setFixedSize(client_width, client_height);
  window->move(left, top);
}

void TForm::Show() {
  QWidget* window = WidgetOf(*this);
  std::vector<QWidget*> chain;
  CollectTabChain(window, chain);
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
  window->show();
  if (!chain.empty()) chain.front()->setFocus(Qt::TabFocusReason);
}

void TForm::Close() { WidgetOf(*this)->close(); }

bool TForm::Visible() const { return WidgetOf(*this)->isVisible(); }

void TForm::SetMainForm() { static_cast<FormWidget*>(WidgetOf(*this))->is_main_form = true; }

// --- TApplication ---

void TApplication::Initialize() {
  if (QApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "zamblix";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives until the process ends
  }
  QApplication::setWindowIcon(QIcon(ProgramIcon()));
  QApplication::setDesktopFileName(QStringLiteral("org.example.quinterel"));
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  QApplication::setApplicationName(ShownText(title));
}

void TApplication::Run(TForm& main_form) {
  main_form.SetMainForm();
  main_form.Show();
  QApplication::exec();
}

void TApplication::ProcessMessages() { QApplication::processEvents(); }

}  // namespace widgets
