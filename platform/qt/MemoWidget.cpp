// The memo's view: drawing the lines in sight, the caret and the selection
// the keys and the mouse move, copying, and telling screen readers of changes.
#include "MemoWidget.h"

#include <QAccessibleWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <cmath>

#include "ControlWidgets.h"

namespace widgets {

// Each probe of the search measures one prefix. With prefixes 0, 10, 20 and 30 pixels wide and x
// at 17, it stops at low 2, which gives column 1; with nearest, 34 exceeds 10 + 20 and the column
// becomes 2. Within then moves a place inside a surrogate pair to the pair's start.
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
  // Only a column inside a pair moves: for one letter followed by a pair, column 2 becomes 1,
  // while columns 1 and 3 stay.
  if (point.column > 0 && point.column < shown.size() && shown[point.column].isLowSurrogate() &&
      shown[point.column - 1].isHighSurrogate()) {
    --point.column;
  }
  return point;
}

TextPoint MemoWidget::PointAt(QPoint point) const {
  if (Lines().empty()) return TextPoint{};
  const int spacing = fontMetrics().lineSpacing();
  // Rounding down gives a point above the text row -1: y 0 with a spacing of 16 is -2 / 16, which
  // integer division would make row 0.
  const int row = static_cast<int>(std::floor(static_cast<double>(point.y() - kMargin) / spacing));
  const int last_in_sight =
      std::min(LineCount() - 1, verticalScrollBar()->value() + VisibleLines());
  const int line = std::clamp(verticalScrollBar()->value() + row, 0, last_in_sight + 1);
  const TextPoint clamped = Within(TextPoint{line, 0});
  return TextPoint{clamped.line, ColumnAtX(clamped.line, point.x() - TextLeft(), true)};
}

TextPoint MemoWidget::PieceAfter(TextPoint point, QAccessible::TextBoundaryType boundary) const {
  const QString shown = LineText(point.line);
  if (point.column >= shown.size()) return Within(TextPoint{point.line + 1, 0});
  return TextPoint{point.line, TextPieceAt(shown, point.column, boundary, 0).end};
}

// The break between two lines is one step: column 0 goes to the end of the line above, and the
// start of the text stays put. Asking for the word at column - 1 lets a caret at a word's start
// reach the word before it.
TextPoint MemoWidget::PieceBefore(TextPoint point, QAccessible::TextBoundaryType boundary) const {
  if (point.column == 0) {
    return point.line == 0 ? point : TextPoint{point.line - 1, ShownLength(point.line - 1)};
  }
  const QString shown = LineText(point.line);
  // The character before the caret; the word that holds that character.
  const TextSpan piece = boundary == QAccessible::CharBoundary
                             ? TextPieceAt(shown, point.column, boundary, -1)
                             : TextPieceAt(shown, point.column - 1, boundary, 0);
  return TextPoint{point.line, piece.start};
}

// Needs at least one line, or the bounds of the clamp would cross; keyPressEvent turns an empty
// memo away first. A page that overshoots stops at the first or last line.
TextPoint MemoWidget::LinesAway(TextPoint point, int lines) const {
  const int line = std::clamp(point.line + lines, 0, LineCount() - 1);
  return TextPoint{line, ColumnAtX(line, ColumnX(point.line, point.column), true)};
}

// Copy, Select All, Shift+F10 and Enter are tested before the empty memo, so they are taken there
// too. Keys left to the base class return early and skip the accept at the end.
void MemoWidget::keyPressEvent(QKeyEvent* event) {
  // Keys of the numeric pad carry a modifier of their own, which would make the exact comparisons
  // below fail.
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
        to = PieceBefore(caret_, by_word ? QAccessible::WordBoundary : QAccessible::CharBoundary);
        break;
      case Qt::Key_Right:
        to = PieceAfter(caret_, by_word ? QAccessible::WordBoundary : QAccessible::CharBoundary);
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
    // Without Shift the anchor comes along, so a plain key drops the selection even when the caret
    // has nowhere to go.
    MoveCaret(to, extend);
  }
  event->accept();
}

void MemoWidget::Select(TextPoint anchor, TextPoint caret) {
  const TextPoint old_anchor = anchor_;
  const TextPoint old_caret = caret_;
  anchor_ = Within(anchor);
  caret_ = Within(caret);
  // Done before the test for no change, so that a key brings a caret scrolled out of sight back
  // into view even when it stays in place.
  ScrollToCaret();
  if (anchor_ == old_anchor && caret_ == old_caret) return;
  viewport()->update();
  if (!QAccessible::isActive()) return;
  if (caret_ != old_caret) {
    QAccessibleTextCursorEvent moved(this, OffsetOf(caret_));
    QAccessible::updateAccessibility(&moved);
  }
  // A selection just dropped is told as well: its old ends differed, and the event then carries an
  // empty range.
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
  // The call waits until the menu closes and gives null when nothing was chosen, which matches
  // neither action.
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
    // The maximum is kept until LinesChanged resets it, so the range does not shrink when a long
    // line scrolls out of sight.
    widest_ = std::max(widest_, metrics.horizontalAdvance(LineText(line)));
  }
  QScrollBar* bar = horizontalScrollBar();
  bar->setPageStep(TextWidth());
  bar->setSingleStep(std::max(1, metrics.averageCharWidth()));
  // For a widest line of 500 pixels in a width of 300 the range ends at 201, which leaves one
  // pixel for a caret after the last character.
  bar->setRange(0, std::max(0, widest_ + kCaretWidth - TextWidth()));
}

// As the system's edit does, a caret past either side scrolls the line a
// quarter of the list's width beyond it, not a character at a time.
void MemoWidget::ScrollToCaret() {
  ScrollTo(caret_.line);
  // The range must take in the caret's line before the bar is set below, since setValue holds its
  // value to the range.
  UpdateWidth();
  if (Lines().empty()) return;
  const int x = ColumnX(caret_.line, caret_.column);
  const int width = TextWidth();
  QScrollBar* bar = horizontalScrollBar();
  if (x < bar->value()) {
    bar->setValue(x - width / 4);
  } else if (x + kCaretWidth > bar->value() + width) {
    // With a width of 200, the bar at 100 and the caret at 400, the bar goes to 251: the caret
    // stands at 149, with 50 pixels to its right.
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
    // An empty line within the selection has no band, nor has a last line selected only up to
    // column 0.
    if (end <= start) continue;
    const int left = line_rect.left() + metrics.horizontalAdvance(shown.left(start));
    const int right = line_rect.left() + metrics.horizontalAdvance(shown.left(end));
    // Cut to the text area here because setClipRect below replaces the painter's clip; otherwise a
    // line scrolled sideways would paint over the margins.
    const QRect band = QRect(left, line_rect.top(), right - left, line_rect.height()) & text_area;
    // The selected characters drawn again over the band, clipped to it.
    painter.save();
    painter.fillRect(band, palette().color(QPalette::Highlight));
    painter.setClipRect(band);
    painter.setPen(palette().color(QPalette::HighlightedText));
    // The whole line is drawn from the same origin, so the selected characters fall exactly on
    // those drawn before.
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

namespace {

// The first lines of a memo, up to a bound: what a change event carries, so
// that refilling a memo of a million lines sends a message of bounded size.
QString Excerpt(const MemoWidget& memo) {
  constexpr int kExcerptCharacters = 4096;
  QString excerpt;
  // The bound is tested between lines, so the last one may pass it: with lines of 100 characters,
  // 40 make 4039, the next makes 4140, and the cut below leaves 4096.
  for (int line = 0; line < memo.LineCount() && excerpt.size() < kExcerptCharacters; ++line) {
    if (line > 0) excerpt += u'\n';
    excerpt += memo.LineText(line);
  }
  return excerpt.left(kExcerptCharacters);
}

}  // namespace

void MemoWidget::LinesChanged() {
  // Starts() measures again only when the number of lines differs, so without this a refill of
  // equal length would keep the old offsets.
  starts_.clear();
  const QString before = excerpt_;
  excerpt_ = QString();
  caret_ = anchor_ = TextPoint{};
  widest_ = 0;
  UpdateScrollRange();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  // Called outright because a scroll bar already at 0 sends no valueChanged.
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

// --- TMemo ---

// The view is made before the memo's own fields, its lines among them: it is
// shown them once they are.
TMemo::TMemo(TWinControl& parent) : TWinControl(Wrap(new MemoWidget(WidgetOf(parent)))) {
  // The view keeps the address of the memo's pointer, not the list, so it sees each list assigned
  // later. This must come before anything that reads the lines, since Lines() follows that address
  // unchecked.
  As<MemoWidget>(*this)->ShowLinesOf(lines_);
}

void TMemo::ClearLines() {
  lines_ = std::make_shared<const conversion::EntryList>();  // a refill of a large folder follows
  As<MemoWidget>(*this)->LinesChanged();
}

void TMemo::SetLines(conversion::EntryList lines) {
  lines_ = std::make_shared<const conversion::EntryList>(std::move(lines));
  // Comes after the assignment, since the view reads the new list at once to set its ranges.
  As<MemoWidget>(*this)->LinesChanged();
}

void TMemo::SetColor(TColor color) { Paint(WidgetOf(*this), QPalette::Base, color); }

void TMemo::SetVerticalScrollBar(bool shown) {
  // Hiding the bar leaves its value in use as the first line drawn, so the keys and dragging still
  // scroll.
  As<MemoWidget>(*this)->setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOn
                                                          : Qt::ScrollBarAlwaysOff);
}

}  // namespace widgets
