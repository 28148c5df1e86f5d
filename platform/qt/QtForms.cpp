// The window classes over Qt Widgets: each control is one QWidget placed by
// absolute geometry, as the form's fixed layout asks.
#include "QtForms.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QBasicTimer>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "Accessibility.h"
#include "Forms.h"
#include "ProgramIcon.h"
#include "ShownText.h"

namespace widgets {

struct TControl::Native {
  QWidget* widget;
};

QWidget* WidgetOf(const TControl& control) { return control.native().widget; }

namespace {

TApplication application_object;

const char kControlProperty[] = "zamblixControl";  // the TControl of a control's widget

// The control a widget is, or nullptr for a part of one or for none.
TControl* ControlOf(const QWidget* widget) {
  return widget != nullptr ? static_cast<TControl*>(widget->property(kControlProperty).value<void*>())
                           : nullptr;
}

QPushButton* ButtonWidget(const TButton* button) {
  return button != nullptr ? qobject_cast<QPushButton*>(WidgetOf(*button)) : nullptr;
}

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
  const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  std::vector<std::optional<int>> tab_orders;
  for (QWidget* child : children) {
    const auto* control = dynamic_cast<const TWinControl*>(ControlOf(child));
    tab_orders.push_back(control != nullptr ? control->TabOrder() : std::nullopt);
  }
  for (std::size_t index : InTabOrder(tab_orders)) {
    QWidget* child = children[static_cast<qsizetype>(index)];
    if ((child->focusPolicy() & Qt::TabFocus) != 0) chain.push_back(child);
    CollectTabChain(child, chain);
  }
}

void InstallFactories();

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The form's window: it routes Enter and Esc to the buttons its form names
// and asks the form before it closes.
class FormWidget final : public QWidget {
 public:
  FormWidget(TForm& form, std::function<bool()> close_query)
      : form_(form), close_query_(std::move(close_query)) {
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
    const TControl* enters = form_.EnterButton(dynamic_cast<TButton*>(ControlOf(now)));
    for (QPushButton* button : findChildren<QPushButton*>()) {
      button->setDefault(ControlOf(button) == enters);
    }
  }

  TForm& form() const { return form_; }
  // Closing it then ends the application's event loop.
  void SetMainForm() { is_main_form_ = true; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    QPushButton* target = nullptr;
    if (IsEnter(event->key())) {
      // Outside a dialog a Qt button lets Enter pass; here it clicks the button.
      target = ButtonWidget(form_.EnterButton(dynamic_cast<TButton*>(ControlOf(focusWidget()))));
    } else if (event->key() == Qt::Key_Escape) {
      target = ButtonWidget(form_.CancelButton());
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
    if (is_main_form_) QApplication::quit();
  }

 private:
  TForm& form_;
  std::function<bool()> close_query_;
  bool is_main_form_ = false;
};

QAccessibleInterface* AccessibleMemo(const QString& class_name, QObject* object);
QAccessibleInterface* AccessibleForm(const QString& class_name, QObject* object);
QAccessibleInterface* AccessibleProgress(const QString& class_name, QObject* object);

// The accessible interfaces of the controls drawn here and of Qt's line edits.
void InstallFactories() {
  static const bool installed =
      (QAccessible::installFactory(AccessibleMemo), QAccessible::installFactory(AccessibleForm),
       QAccessible::installFactory(AccessibleProgress), InstallAccessibleFactories(), true);
  (void)installed;
}

FormWidget* FormOf(const TControl& control) {
  return dynamic_cast<FormWidget*>(WidgetOf(control)->window());
}

// A place in the memo's text: a line, and a column counted in UTF-16 units of
// the line as shown.
struct TextPoint {
  int line = 0;
  int column = 0;

  friend auto operator<=>(const TextPoint&, const TextPoint&) = default;
};

// The memo's view: it draws only the lines in sight, straight from the memo's
// list, so a folder of a million files fills it at once. It behaves as the
// system's read-only multi-line edit does: a caret that the keys and the mouse
// move, a selection that Shift and dragging extend, Copy and Select All by key
// and from a context menu, and sideways scrolling that keeps the caret in
// sight on a long line. Enter stays with it rather than reaching the form.
class MemoWidget final : public QAbstractScrollArea {
 public:
  MemoWidget(QWidget* parent, const std::shared_ptr<const conversion::EntryList>& lines)
      : QAbstractScrollArea(parent), lines_(lines) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    // Lines scrolled into sight may be wider than any seen before.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { UpdateWidth(); });
  }

  // Called whenever the memo's lines changed.
  void LinesChanged();

  int LineCount() const { return static_cast<int>(Lines().size()); }
  // The line as the memo shows it: the one place its bytes become text.
  QString LineText(int line) const { return ShownText(Lines()[line]); }

  TextPoint Caret() const { return caret_; }
  bool HasSelection() const { return anchor_ != caret_; }
  // The selection's ends in the text's order; equal when nothing is selected.
  TextPoint SelectionStart() const { return std::min(anchor_, caret_); }
  TextPoint SelectionEnd() const { return std::max(anchor_, caret_); }
  // Selects from anchor to caret, which is scrolled into sight.
  void Select(TextPoint anchor, TextPoint caret);
  // Moves the caret to point; extend keeps the selection's other end.
  void MoveCaret(TextPoint point, bool extend) { Select(extend ? anchor_ : point, point); }
  void SelectAll() { Select(TextPoint{}, TextEnd()); }
  // The selected lines' text, joined by '\n', put on the clipboard. Only a
  // copy builds the selected text.
  void CopySelection() const;

  // Shows line, scrolling as little as needed.
  void ScrollTo(int line) {
    QScrollBar* bar = verticalScrollBar();
    if (line < bar->value()) {
      bar->setValue(line);
    } else if (line >= bar->value() + VisibleLines()) {
      bar->setValue(line - VisibleLines() + 1);
    }
  }
  // Where the line is drawn in the viewport, from the x of its first
  // character; empty while it is out of sight.
  QRect LineRect(int line) const {
    const int first = verticalScrollBar()->value();
    if (line < first || line > first + VisibleLines()) return QRect();
    const int spacing = fontMetrics().lineSpacing();
    return QRect(TextLeft(), kMargin + (line - first) * spacing,
                 viewport()->width() - kMargin - TextLeft(), spacing);
  }
  // The line drawn at a point of the viewport, or -1.
  int LineAt(QPoint point) const {
    if (point.y() < kMargin || !viewport()->rect().contains(point)) return -1;
    const int line =
        verticalScrollBar()->value() + (point.y() - kMargin) / fontMetrics().lineSpacing();
    return line < LineCount() ? line : -1;
  }
  // How far a column lies from the start of its line, in pixels.
  int ColumnX(int line, int column) const {
    return fontMetrics().horizontalAdvance(LineText(line).left(column));
  }
  // The column x pixels into line: the boundary nearest to it, or, with
  // nearest false, the start of the character drawn there.
  int ColumnAtX(int line, int x, bool nearest) const;

  // The text offsets of the lines, joined by one '\n' each, as screen readers
  // count them: measured once a listing, only while one may ask.
  int LineStart(int line) const { return Clamped(Starts()[line]); }
  int LineLength(int line) const {
    const auto& starts = Starts();
    return Clamped(starts[line + 1] - starts[line] - 1);
  }
  int CharacterCount() const { return Lines().empty() ? 0 : Clamped(Starts().back() - 1); }
  // The line that holds offset, the last one from the end on.
  int LineOfOffset(int offset) const {
    if (Lines().empty()) return 0;
    const auto& starts = Starts();
    const auto after = std::upper_bound(starts.begin(), starts.end() - 1, std::int64_t{offset});
    return std::max(0, static_cast<int>(after - starts.begin()) - 1);
  }
  int OffsetOf(TextPoint point) const {
    return Lines().empty() ? 0 : LineStart(point.line) + point.column;
  }
  TextPoint PointOfOffset(int offset) const {
    const int line = LineOfOffset(offset);
    if (Lines().empty()) return TextPoint{};
    return TextPoint{line, std::clamp(offset - LineStart(line), 0, LineLength(line))};
  }
  // Where the text's first column is drawn in the viewport, scrolled sideways.
  int TextLeft() const { return kMargin - horizontalScrollBar()->value(); }

 protected:
  void paintEvent(QPaintEvent*) override;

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
    UpdateWidth();
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) {
      QAbstractScrollArea::mousePressEvent(event);
      return;
    }
    MoveCaret(PointAt(event->position().toPoint()), (event->modifiers() & Qt::ShiftModifier) != 0);
    dragging_ = true;
    event->accept();
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!dragging_ || (event->buttons() & Qt::LeftButton) == 0) {
      QAbstractScrollArea::mouseMoveEvent(event);
      return;
    }
    drag_point_ = event->position().toPoint();
    MoveCaret(PointAt(drag_point_), true);
    // Past an edge the list goes on scrolling while the button is held.
    if (viewport()->rect().contains(drag_point_)) {
      drag_scroll_.stop();
    } else if (!drag_scroll_.isActive()) {
      drag_scroll_.start(kDragScrollMilliseconds, this);
    }
    event->accept();
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      dragging_ = false;
      drag_scroll_.stop();
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
  }

  // A double click selects the word under the mouse, with the spaces after it.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || Lines().empty()) {
      QAbstractScrollArea::mouseDoubleClickEvent(event);
      return;
    }
    const TextPoint at = PointAt(event->position().toPoint());
    const QString shown = LineText(at.line);
    const int length = static_cast<int>(shown.size());
    const TextSpan word = TextPieceAt(shown, std::min(at.column, std::max(0, length - 1)),
                                      QAccessible::WordBoundary, 0);
    Select(TextPoint{at.line, word.start}, TextPoint{at.line, word.end});
    dragging_ = false;
    event->accept();
  }

  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() != drag_scroll_.timerId()) {
      QAbstractScrollArea::timerEvent(event);
      return;
    }
    MoveCaret(PointAt(drag_point_), true);
  }

  // The right button and the context-menu key open it where the mouse is; the
  // keyboard (Shift+F10 too) in the middle of the list, as the system's edit does.
  void contextMenuEvent(QContextMenuEvent* event) override {
    ShowContextMenu(event->reason() == QContextMenuEvent::Mouse
                        ? event->globalPos()
                        : viewport()->mapToGlobal(viewport()->rect().center()));
    event->accept();
  }

  void keyPressEvent(QKeyEvent* event) override;

 private:
  static constexpr int kMargin = 2;      // between the frame and the text
  static constexpr int kCaretWidth = 1;  // the caret past a line's last character
  static constexpr int kDragScrollMilliseconds = 50;

  static int Clamped(std::int64_t offset) {
    return static_cast<int>(std::min<std::int64_t>(offset, std::numeric_limits<int>::max()));
  }

  int VisibleLines() const {
    return std::max(1, (viewport()->height() - 2 * kMargin) / fontMetrics().lineSpacing());
  }
  int TextWidth() const { return std::max(1, viewport()->width() - 2 * kMargin); }

  int ShownLength(int line) const { return static_cast<int>(LineText(line).size()); }
  TextPoint TextEnd() const {
    return Lines().empty() ? TextPoint{} : TextPoint{LineCount() - 1, ShownLength(LineCount() - 1)};
  }
  // point within the text, never between the halves of a surrogate pair.
  TextPoint Within(TextPoint point) const;
  // The place drawn at a point of the viewport; above, below or beside the
  // lines, the nearest place of a line just past that edge.
  TextPoint PointAt(QPoint point) const;
  // Where the keys move the caret: a character, a word, or lines away,
  // keeping its x, as the system's edit does.
  TextPoint CharacterAfter(TextPoint point) const;
  TextPoint CharacterBefore(TextPoint point) const;
  TextPoint WordAfter(TextPoint point) const;
  TextPoint WordBefore(TextPoint point) const;
  TextPoint LinesAway(TextPoint point, int lines) const;

  void ShowContextMenu(const QPoint& global_position);

  void UpdateScrollRange() {
    const int visible = VisibleLines();
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(Lines().size()) - visible));
  }
  // Widens the sideways scrolling to the widest line in sight: measuring
  // only those keeps a list of any length cheap to show.
  void UpdateWidth();
  void ScrollToCaret();

  // Each line's first offset, and one past the text's end plus one.
  const std::vector<std::int64_t>& Starts() const {
    if (starts_.size() != Lines().size() + 1) {
      starts_.assign(1, 0);
      starts_.reserve(Lines().size() + 1);
      std::u16string buffer;
      for (const std::string_view line : Lines()) {
        starts_.push_back(starts_.back() + widgets::ShownLength(line, buffer) + 1);
      }
    }
    return starts_;
  }

  const conversion::EntryList& Lines() const { return *lines_; }

  const std::shared_ptr<const conversion::EntryList>& lines_;  // the memo's own
  TextPoint caret_;
  TextPoint anchor_;         // the selection's other end; the caret's place when none
  int widest_ = 0;           // the widest line seen since the list was filled, in pixels
  bool dragging_ = false;    // the left button, pressed in the list, is held
  QPoint drag_point_;        // where the mouse was last while dragging
  QBasicTimer drag_scroll_;  // runs while dragging past an edge
  mutable std::vector<std::int64_t> starts_;  // measured when first asked after a change
  QString excerpt_;  // the first lines, as the last change event carried them
};

int MemoWidget::ColumnAtX(int line, int x, bool nearest) const {
  const QString shown = LineText(line);
  const QFontMetrics metrics = fontMetrics();
  // The first column that starts past x, found by halving: advances grow
  // with the column.
  int low = 0, high = static_cast<int>(shown.size()) + 1;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (middle <= shown.size() && metrics.horizontalAdvance(shown.left(middle)) <= x) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  int column = std::max(0, low - 1);  // the last column at or before x
  if (nearest && column < shown.size() &&
      2 * x > metrics.horizontalAdvance(shown.left(column)) +
                  metrics.horizontalAdvance(shown.left(column + 1))) {
    ++column;
  }
  return Within(TextPoint{line, column}).column;
}

TextPoint MemoWidget::Within(TextPoint point) const {
  if (Lines().empty()) return TextPoint{};
  point.line = std::clamp(point.line, 0, LineCount() - 1);
  const QString shown = LineText(point.line);
  point.column = std::clamp(point.column, 0, static_cast<int>(shown.size()));
  if (point.column > 0 && point.column < shown.size() && shown[point.column].isLowSurrogate() &&
      shown[point.column - 1].isHighSurrogate()) {
    --point.column;
  }
  return point;
}

TextPoint MemoWidget::PointAt(QPoint point) const {
  if (Lines().empty()) return TextPoint{};
  const int spacing = fontMetrics().lineSpacing();
  const int row = static_cast<int>(std::floor(static_cast<double>(point.y() - kMargin) / spacing));
  const int last_in_sight =
      std::min(LineCount() - 1, verticalScrollBar()->value() + VisibleLines());
  const int line = std::clamp(verticalScrollBar()->value() + row, 0, last_in_sight + 1);
  const TextPoint clamped = Within(TextPoint{line, 0});
  return TextPoint{clamped.line, ColumnAtX(clamped.line, point.x() - TextLeft(), true)};
}

TextPoint MemoWidget::CharacterAfter(TextPoint point) const {
  const QString shown = LineText(point.line);
  if (point.column >= shown.size()) return Within(TextPoint{point.line + 1, 0});
  return TextPoint{point.line, TextPieceAt(shown, point.column, QAccessible::CharBoundary, 0).end};
}

TextPoint MemoWidget::CharacterBefore(TextPoint point) const {
  if (point.column == 0) {
    return point.line == 0 ? point : TextPoint{point.line - 1, ShownLength(point.line - 1)};
  }
  const QString shown = LineText(point.line);
  return TextPoint{point.line,
                   TextPieceAt(shown, point.column, QAccessible::CharBoundary, -1).start};
}

TextPoint MemoWidget::WordAfter(TextPoint point) const {
  const QString shown = LineText(point.line);
  if (point.column >= shown.size()) return Within(TextPoint{point.line + 1, 0});
  return TextPoint{point.line, TextPieceAt(shown, point.column, QAccessible::WordBoundary, 0).end};
}

TextPoint MemoWidget::WordBefore(TextPoint point) const {
  if (point.column == 0) {
    return point.line == 0 ? point : TextPoint{point.line - 1, ShownLength(point.line - 1)};
  }
  const QString shown = LineText(point.line);
  return TextPoint{point.line,
                   TextPieceAt(shown, point.column - 1, QAccessible::WordBoundary, 0).start};
}

TextPoint MemoWidget::LinesAway(TextPoint point, int lines) const {
  const int line = std::clamp(point.line + lines, 0, LineCount() - 1);
  return TextPoint{line, ColumnAtX(line, ColumnX(point.line, point.column), true)};
}

void MemoWidget::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const bool extend = (modifiers & Qt::ShiftModifier) != 0;
  const bool by_word = (modifiers & Qt::ControlModifier) != 0;
  if (event->matches(QKeySequence::Copy) ||
      (event->key() == Qt::Key_Insert && modifiers == Qt::ControlModifier)) {
    CopySelection();
  } else if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
  } else if (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
    ShowContextMenu(viewport()->mapToGlobal(viewport()->rect().center()));
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Taken, as the system's multi-line edit takes it.
  } else if (Lines().empty() || (modifiers & (Qt::AltModifier | Qt::MetaModifier)) != 0) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  } else {
    const int page = VisibleLines();
    TextPoint to = caret_;
    switch (event->key()) {
      case Qt::Key_Left:
        to = by_word ? WordBefore(caret_) : CharacterBefore(caret_);
        break;
      case Qt::Key_Right:
        to = by_word ? WordAfter(caret_) : CharacterAfter(caret_);
        break;
      case Qt::Key_Up:
        to = LinesAway(caret_, -1);
        break;
      case Qt::Key_Down:
        to = LinesAway(caret_, 1);
        break;
      case Qt::Key_PageUp:
        verticalScrollBar()->setValue(verticalScrollBar()->value() - page);
        to = LinesAway(caret_, -page);
        break;
      case Qt::Key_PageDown:
        verticalScrollBar()->setValue(verticalScrollBar()->value() + page);
        to = LinesAway(caret_, page);
        break;
      case Qt::Key_Home:
        to = by_word ? TextPoint{} : TextPoint{caret_.line, 0};
        break;
      case Qt::Key_End:
        to = by_word ? TextEnd() : TextPoint{caret_.line, ShownLength(caret_.line)};
        break;
      default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    MoveCaret(to, extend);
  }
  event->accept();
}

void MemoWidget::Select(TextPoint anchor, TextPoint caret) {
  const TextPoint old_anchor = anchor_;
  const TextPoint old_caret = caret_;
  anchor_ = Within(anchor);
  caret_ = Within(caret);
  ScrollToCaret();
  if (anchor_ == old_anchor && caret_ == old_caret) return;
  viewport()->update();
  if (!QAccessible::isActive()) return;
  if (caret_ != old_caret) {
    QAccessibleTextCursorEvent moved(this, OffsetOf(caret_));
    QAccessible::updateAccessibility(&moved);
  }
  if (HasSelection() || old_anchor != old_caret) {
    QAccessibleTextSelectionEvent selected(this, OffsetOf(SelectionStart()),
                                           OffsetOf(SelectionEnd()));
    selected.setCursorPosition(OffsetOf(caret_));
    QAccessible::updateAccessibility(&selected);
  }
}

void MemoWidget::CopySelection() const {
  if (!HasSelection()) return;  // the clipboard keeps what it holds
  const TextPoint from = SelectionStart();
  const TextPoint to = SelectionEnd();
  QString text;
  for (int line = from.line; line <= to.line; ++line) {
    const QString shown = LineText(line);
    const int start = line == from.line ? from.column : 0;
    const int end = line == to.line ? to.column : static_cast<int>(shown.size());
    text += QStringView(shown).mid(start, end - start);
    if (line < to.line) text += u'\n';
  }
  QGuiApplication::clipboard()->setText(text);
}

void MemoWidget::ShowContextMenu(const QPoint& global_position) {
  QMenu menu(this);
  QAction* copy = menu.addAction(QStringLiteral("&Copy"));
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(HasSelection());
  QAction* select_all = menu.addAction(QStringLiteral("Select &All"));
  select_all->setShortcut(QKeySequence::SelectAll);
  select_all->setEnabled(!Lines().empty() &&
                         (SelectionStart() != TextPoint{} || SelectionEnd() != TextEnd()));
  QAction* chosen = menu.exec(global_position);
  if (chosen == copy) {
    CopySelection();
  } else if (chosen == select_all) {
    SelectAll();
  }
}

void MemoWidget::UpdateWidth() {
  const int first = verticalScrollBar()->value();
  const int last = std::min(first + VisibleLines() + 1, LineCount());
  const QFontMetrics metrics = fontMetrics();
  for (int line = first; line < last; ++line) {
    widest_ = std::max(widest_, metrics.horizontalAdvance(LineText(line)));
  }
  QScrollBar* bar = horizontalScrollBar();
  bar->setPageStep(TextWidth());
  bar->setSingleStep(std::max(1, metrics.averageCharWidth()));
  bar->setRange(0, std::max(0, widest_ + kCaretWidth - TextWidth()));
}

// As the system's edit does, a caret past either side scrolls the line a
// quarter of the list's width beyond it, not a character at a time.
void MemoWidget::ScrollToCaret() {
  ScrollTo(caret_.line);
  UpdateWidth();
  if (Lines().empty()) return;
  const int x = ColumnX(caret_.line, caret_.column);
  const int width = TextWidth();
  QScrollBar* bar = horizontalScrollBar();
  if (x < bar->value()) {
    bar->setValue(x - width / 4);
  } else if (x + kCaretWidth > bar->value() + width) {
    bar->setValue(x + kCaretWidth - width + width / 4);
  }
}

void MemoWidget::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QRect text_area = viewport()->rect().adjusted(kMargin, 0, -kMargin, 0);
  painter.setClipRect(text_area);
  const QFontMetrics metrics = fontMetrics();
  const int first = verticalScrollBar()->value();
  const int last = std::min(first + VisibleLines() + 1, LineCount());
  const TextPoint from = SelectionStart();
  const TextPoint to = SelectionEnd();
  for (int line = first; line < last; ++line) {
    const QString shown = LineText(line);
    const QRect line_rect = LineRect(line);
    const int baseline = line_rect.top() + metrics.ascent();
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(line_rect.left(), baseline, shown);
    if (!HasSelection() || line < from.line || line > to.line) continue;
    const int start = line == from.line ? from.column : 0;
    const int end = line == to.line ? to.column : static_cast<int>(shown.size());
    if (end <= start) continue;
    const int left = line_rect.left() + metrics.horizontalAdvance(shown.left(start));
    const int right = line_rect.left() + metrics.horizontalAdvance(shown.left(end));
    const QRect band = QRect(left, line_rect.top(), right - left, line_rect.height()) & text_area;
    // The selected characters drawn again over the band, clipped to it.
    painter.save();
    painter.fillRect(band, palette().color(QPalette::Highlight));
    painter.setClipRect(band);
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.drawText(line_rect.left(), baseline, shown);
    painter.restore();
  }
  if (!hasFocus()) return;  // nothing else shows that the list holds the focus
  if (const QRect caret_line = LineRect(caret_.line); !caret_line.isEmpty() && !Lines().empty()) {
    const int x = caret_line.left() + ColumnX(caret_.line, caret_.column);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawLine(x, caret_line.top(), x, caret_line.bottom());
  }
  painter.setClipping(false);
  QStyleOptionFocusRect frame;
  frame.initFrom(this);
  frame.rect = viewport()->rect();
  frame.backgroundColor = palette().color(QPalette::Base);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

// The memo as screen readers see it, as they see the system's read-only
// edit: multi-line text named by its label, with a caret and a selection.
// Every answer costs the same however many lines there are.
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
    state.selectableText = true;
    return state;
  }
  // One text: its viewport and scroll bars are no objects of their own.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !Memo()->HasSelection()) return;
    *start = Memo()->OffsetOf(Memo()->SelectionStart());
    *end = Memo()->OffsetOf(Memo()->SelectionEnd());
  }
  int selectionCount() const override { return Memo()->HasSelection() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { Memo()->MoveCaret(Memo()->Caret(), false); }
  void setSelection(int, int start, int end) override {
    Memo()->Select(Memo()->PointOfOffset(start), Memo()->PointOfOffset(end));
  }
  int cursorPosition() const override { return Memo()->OffsetOf(Memo()->Caret()); }
  void setCursorPosition(int position) override {
    Memo()->MoveCaret(Memo()->PointOfOffset(position), false);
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
    return Memo()->LineStart(line) + Memo()->ColumnAtX(line, local.x() - Memo()->TextLeft(), false);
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

void MemoWidget::LinesChanged() {
  starts_.clear();
  const QString before = excerpt_;
  excerpt_ = QString();
  caret_ = anchor_ = TextPoint{};
  widest_ = 0;
  UpdateScrollRange();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  UpdateWidth();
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

// The progress bar's view. It is drawn when its drawn length changes and no
// oftener, which keeps a step a file cheap on a folder of many files; screen
// readers hear of its value a tenth of the way at a time, since an event a
// file floods them (a reader drops what it is sent past a hundred waiting
// events, the end of the run with them).
class ProgressWidget final : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;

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
      update();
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

QAccessibleInterface* AccessibleProgress(const QString&, QObject* object) {
  if (auto* bar = dynamic_cast<ProgressWidget*>(object)) return new ProgressAccessible(bar);
  return nullptr;
}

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

// --- TMemo ---

TMemo::TMemo(TWinControl& parent) : TWinControl(Wrap(new MemoWidget(WidgetOf(parent), lines_))) {}

void TMemo::ClearLines() {
  lines_ = std::make_shared<const conversion::EntryList>();  // a refill of a large folder follows
  As<MemoWidget>(*this)->LinesChanged();
}

void TMemo::SetLines(conversion::EntryList lines) {
  lines_ = std::make_shared<const conversion::EntryList>(std::move(lines));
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

TForm::TForm() : TWinControl(Wrap(new FormWidget(*this, [this] { return CloseQuery(); }))) {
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
  const TRect placed = KeptOnWorkArea({left, top, client_width, client_height},
                                      {screen.x(), screen.y(), screen.width(), screen.height()});
  window->move(placed.left, placed.top);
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

void TForm::SetMainForm() { As<FormWidget>(*this)->SetMainForm(); }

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
