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
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>

#include "Accessibility.h"
#include "Forms.h"
#include "ProgramIcon.h"
#include "QtForms.h"
#include "ShownText.h"

namespace widgets {

struct TControl::Native {
  QWidget* widget;
};

QWidget* WidgetOf(const TControl& control) { return control.native().widget; }

namespace {

TApplication application_object;

const char kTabOrderProperty[] = "zamblixTabOrder";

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

void InstallFactories();

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The form's window: it routes Enter and Esc to the default and cancel buttons
// and asks the form before it closes.
class FormWidget final : public QWidget {
 public:
  explicit FormWidget(std::function<bool()> close_query) : close_query_(std::move(close_query)) {
    InstallFactories();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { ShowEntersButton(now); });
  }

  // As in a dialog box, a focused button looks like the one Enter clicks, as
  // it is; the default button looks so again once the focus leaves buttons.
  // Told of every focus change, and of focus given while the window is not
  // active (after a dialog, without a window manager), which Qt reports only
  // once the window is active again.
  void ShowEntersButton(QWidget* now) {
    if (now == nullptr || now->window() != this) return;
    auto* focused_button = qobject_cast<QPushButton*>(now);
    for (QPushButton* button : findChildren<QPushButton*>()) {
      button->setDefault(focused_button != nullptr ? button == focused_button
                                                   : button == default_button);
    }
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

QAccessibleInterface* AccessibleMemo(const QString& class_name, QObject* object);
QAccessibleInterface* AccessibleForm(const QString& class_name, QObject* object);

// The accessible interfaces of the controls drawn here and of Qt's line edits.
void InstallFactories() {
  static const bool installed =
      (QAccessible::installFactory(AccessibleMemo), QAccessible::installFactory(AccessibleForm),
       InstallAccessibleFactories(), true);
  (void)installed;
}

FormWidget* FormOf(const TControl& control) {
  return dynamic_cast<FormWidget*>(WidgetOf(control)->window());
}

// The memo's view: it draws only the lines in sight, straight from the memo's
// list, so a folder of a million files fills it at once. Like the system's
// read-only edit it has a caret, at the start of its current line, which the
// arrow keys move; Enter stays with it rather than reaching the form.
class MemoWidget final : public QAbstractScrollArea {
 public:
  MemoWidget(QWidget* parent, const std::vector<std::string>& lines)
      : QAbstractScrollArea(parent), lines_(lines) {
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
  int CurrentLine() const { return current_line_; }
  // Moves the caret to the start of line, scrolling it into sight.
  void SetCurrentLine(int line);
  // Shows line, scrolling as little as needed.
  void ScrollTo(int line) {
    QScrollBar* bar = verticalScrollBar();
    if (line < bar->value()) {
      bar->setValue(line);
    } else if (line >= bar->value() + VisibleLines()) {
      bar->setValue(line - VisibleLines() + 1);
    }
  }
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

  // The text offsets of the lines, joined by one '\n' each, as screen readers
  // count them: measured once a listing, only while one may ask.
  int LineStart(int line) const { return Clamped(Starts()[line]); }
  int LineLength(int line) const {
    const auto& starts = Starts();
    return Clamped(starts[line + 1] - starts[line] - 1);
  }
  int CharacterCount() const { return lines_.empty() ? 0 : Clamped(Starts().back() - 1); }
  // The line that holds offset, the last one from the end on.
  int LineOfOffset(int offset) const {
    if (lines_.empty()) return 0;
    const auto& starts = Starts();
    const auto after = std::upper_bound(starts.begin(), starts.end() - 1, std::int64_t{offset});
    return std::max(0, static_cast<int>(after - starts.begin()) - 1);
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
      if (const QRect caret = LineRect(current_line_); !caret.isEmpty() && !lines_.empty()) {
        painter.drawLine(caret.left(), caret.top(), caret.left(), caret.bottom());
      }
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

  void mousePressEvent(QMouseEvent* event) override {
    QAbstractScrollArea::mousePressEvent(event);
    if (const int line = LineAt(event->position().toPoint()); line >= 0) SetCurrentLine(line);
  }

  void keyPressEvent(QKeyEvent* event) override {
    const int page = VisibleLines();
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        break;
      case Qt::Key_Up:
        SetCurrentLine(current_line_ - 1);
        break;
      case Qt::Key_Down:
        SetCurrentLine(current_line_ + 1);
        break;
      case Qt::Key_PageUp:
        SetCurrentLine(current_line_ - page);
        break;
      case Qt::Key_PageDown:
        SetCurrentLine(current_line_ + page);
        break;
      case Qt::Key_Home:
        SetCurrentLine(0);
        break;
      case Qt::Key_End:
        SetCurrentLine(LineCount() - 1);
        break;
      default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
  }

 private:
  static constexpr int kMargin = 2;  // between the frame and the text

  static int Clamped(std::int64_t offset) {
    return static_cast<int>(std::min<std::int64_t>(offset, std::numeric_limits<int>::max()));
  }

  int VisibleLines() const {
    return std::max(1, (viewport()->height() - 2 * kMargin) / fontMetrics().lineSpacing());
  }

  void UpdateScrollRange() {
    const int visible = VisibleLines();
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(lines_.size()) - visible));
  }

  // Each line's first offset, and one past the text's end plus one.
  const std::vector<std::int64_t>& Starts() const {
    if (starts_.size() != lines_.size() + 1) {
      starts_.assign(1, 0);
      starts_.reserve(lines_.size() + 1);
      std::u16string buffer;
      for (const std::string& line : lines_) {
        starts_.push_back(starts_.back() + ShownLength(line, buffer) + 1);
      }
    }
    return starts_;
  }

  const std::vector<std::string>& lines_;
  int current_line_ = 0;
  mutable std::vector<std::int64_t> starts_;  // measured when first asked after a change
  QString excerpt_;  // the first lines, as the last change event carried them
};

// The memo as screen readers see it, as they see the system's read-only
// edit: multi-line text named by its label, with a caret at the start of the
// current line. Every answer costs the same however many lines there are.
class MemoAccessible final : public QAccessibleWidget, public PieceTextInterface {
 public:
  explicit MemoAccessible(MemoWidget* memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    return state;
  }
  // One text: its viewport and scroll bars are no objects of their own.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override {
    return Memo()->LineCount() == 0 ? 0 : Memo()->LineStart(Memo()->CurrentLine());
  }
  void setCursorPosition(int position) override {
    Memo()->SetCurrentLine(Memo()->LineOfOffset(position));
  }
  QString text(int start, int end) const override {
    const int count = characterCount();
    start = std::clamp(start, 0, count);
    end = end < 0 ? count : std::clamp(end, start, count);
    QString text;
    for (int line = Memo()->LineOfOffset(start); start < end; ++line) {
      const QString piece = WithNewline(line);
      const int from = start - Memo()->LineStart(line);
      const int taken = std::min<int>(static_cast<int>(piece.size()) - from, end - start);
      text += piece.mid(from, taken);
      start += taken;
    }
    return text;
  }
  int characterCount() const override { return Memo()->CharacterCount(); }
  QRect characterRect(int offset) const override {
    if (Memo()->LineCount() == 0) return QRect();
    const int line = Memo()->LineOfOffset(offset);
    const QRect line_rect = Memo()->LineRect(line);
    if (line_rect.isEmpty()) return QRect();
    const QString shown = Memo()->LineText(line);
    const int column = std::clamp(offset - Memo()->LineStart(line), 0, int(shown.size()));
    const QFontMetrics metrics = Memo()->fontMetrics();
    const int x = line_rect.left() + metrics.horizontalAdvance(shown.left(column));
    const int width = column < shown.size() ? metrics.horizontalAdvance(shown.mid(column, 1)) : 1;
    const QPoint top_left = Memo()->viewport()->mapToGlobal(QPoint(x, line_rect.top()));
    return QRect(top_left, QSize(width, line_rect.height()));
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = Memo()->viewport()->mapFromGlobal(point);
    const int line = Memo()->LineAt(local);
    if (line < 0) return -1;
    const QString shown = Memo()->LineText(line);
    const QFontMetrics metrics = Memo()->fontMetrics();
    int column = 0;
    while (column < shown.size() &&
           Memo()->LineRect(line).left() + metrics.horizontalAdvance(shown.left(column + 1)) <=
               local.x()) {
      ++column;
    }
    return Memo()->LineStart(line) + column;
  }
  void scrollToSubstring(int start, int) override {
    if (Memo()->LineCount() > 0) Memo()->ScrollTo(Memo()->LineOfOffset(start));
  }

 private:
  MemoWidget* Memo() const { return static_cast<MemoWidget*>(widget()); }

  // The line as it stands in the text: with the '\n' that ends all but the last.
  QString WithNewline(int line) const {
    QString shown = Memo()->LineText(line);
    if (line + 1 < Memo()->LineCount()) shown += u'\n';
    return shown;
  }

  // Lines, sentences and paragraphs are the memo's lines; characters and words
  // are found within a line, going on into the next or the previous one.
  QString Piece(int offset, QAccessible::TextBoundaryType boundary, int direction, int* start,
                int* end) const override {
    *start = *end = 0;
    const int count = Memo()->LineCount();
    if (count == 0) return QString();
    if (boundary == QAccessible::NoBoundary) {
      *end = characterCount();
      return text(0, *end);
    }
    offset = std::clamp(offset, 0, characterCount());
    int line = Memo()->LineOfOffset(offset);
    if (boundary != QAccessible::CharBoundary && boundary != QAccessible::WordBoundary) {
      line += direction;
      if (line < 0 || line >= count) {
        *start = *end = line < 0 ? 0 : characterCount();
        return QString();
      }
      *start = Memo()->LineStart(line);
      const QString piece = WithNewline(line);
      *end = *start + static_cast<int>(piece.size());
      return piece;
    }
    QString piece = WithNewline(line);
    TextSpan span = TextPieceAt(piece, offset - Memo()->LineStart(line), boundary, direction);
    if (span.start == span.end && direction != 0) {  // past this line: the next or previous one
      line += direction;
      if (line < 0 || line >= count) {
        *start = *end = line < 0 ? 0 : characterCount();
        return QString();
      }
      piece = WithNewline(line);
      span = TextPieceAt(piece, direction < 0 ? static_cast<int>(piece.size()) : 0, boundary,
                         direction < 0 ? -1 : 0);
    }
    *start = Memo()->LineStart(line) + span.start;
    *end = Memo()->LineStart(line) + span.end;
    return piece.mid(span.start, span.end - span.start);
  }
};

QAccessibleInterface* AccessibleMemo(const QString&, QObject* object) {
  if (auto* memo = dynamic_cast<MemoWidget*>(object)) return new MemoAccessible(memo);
  return nullptr;
}

// A form is a top-level window, a frame to screen readers, named by its title.
QAccessibleInterface* AccessibleForm(const QString&, QObject* object) {
  if (auto* form = dynamic_cast<FormWidget*>(object)) {
    return new QAccessibleWidget(form, QAccessible::Window);
  }
  return nullptr;
}

// The first lines of a memo, up to a bound: what a change event carries, so
// that refilling a memo of a million lines sends a message of bounded size.
QString Excerpt(const MemoWidget& memo) {
  constexpr int kExcerptCharacters = 4096;
  QString excerpt;
  for (int line = 0; line < memo.LineCount() && excerpt.size() < kExcerptCharacters; ++line) {
    if (line > 0) excerpt += u'\n';
    excerpt += memo.LineText(line);
  }
  return excerpt.left(kExcerptCharacters);
}

void MemoWidget::SetCurrentLine(int line) {
  line = std::clamp(line, 0, std::max(0, LineCount() - 1));
  ScrollTo(line);
  if (line == current_line_) return;
  current_line_ = line;
  viewport()->update();
  if (!QAccessible::isActive()) return;
  QAccessibleTextCursorEvent moved(this, LineStart(line));
  QAccessible::updateAccessibility(&moved);
}

void MemoWidget::LinesChanged() {
  starts_.clear();
  const QString before = excerpt_;
  excerpt_ = QString();
  current_line_ = 0;
  UpdateScrollRange();
  verticalScrollBar()->setValue(0);
  viewport()->update();
  if (!QAccessible::isActive()) return;
  // Measured now, while the listing is made, so that a reader's first
  // questions find the offsets ready.
  (void)Starts();
  excerpt_ = Excerpt(*this);
  if (before.isEmpty() && excerpt_.isEmpty()) return;
  QAccessibleTextUpdateEvent changed(this, 0, before, excerpt_);
  QAccessible::updateAccessibility(&changed);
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
  // Scaled up (QT_SCALE_FACTOR), the fixed place may lie off a small screen:
  // the window stays on it, its top left corner first.
  const QRect screen = window->screen()->availableGeometry();
  left = std::max(screen.left(), std::min(left, screen.right() + 1 - client_width));
  top = std::max(screen.top(), std::min(top, screen.bottom() + 1 - client_height));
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

void TForm::Announce(const std::string& text) {
  widgets::Announce(WidgetOf(*this), ShownText(text));
}

void TForm::SetMainForm() { static_cast<FormWidget*>(WidgetOf(*this))->is_main_form = true; }

// --- TApplication ---

void TApplication::Initialize() {
  if (QApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "zamblix";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives until the process ends
  }
  InstallFactories();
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
