// The memo's view over Qt: the lines of a TMemo, drawn and read as the
// system's read-only multi-line edit shows them.
#pragma once

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QBasicTimer>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "Accessibility.h"
#include "EntryList.h"
#include "ShownText.h"

namespace widgets {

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
  explicit MemoWidget(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    // Lines scrolled into sight may be wider than any seen before.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { UpdateWidth(); });
  }

  // Shows lines, the memo's own, which outlive the view; given once, as soon
  // as the memo holding them is made, and read from on each change.
  void ShowLinesOf(const std::shared_ptr<const conversion::EntryList>& lines) { lines_ = &lines; }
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
  // Where the keys move the caret: a character or a word on (boundary), or
  // lines away, keeping its x, as the system's edit does.
  TextPoint PieceAfter(TextPoint point, QAccessible::TextBoundaryType boundary) const;
  TextPoint PieceBefore(TextPoint point, QAccessible::TextBoundaryType boundary) const;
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

  const conversion::EntryList& Lines() const { return **lines_; }

  const std::shared_ptr<const conversion::EntryList>* lines_ = nullptr;  // the memo's own
  TextPoint caret_;
  TextPoint anchor_;         // the selection's other end; the caret's place when none
  int widest_ = 0;           // the widest line seen since the list was filled, in pixels
  bool dragging_ = false;    // the left button, pressed in the list, is held
  QPoint drag_point_;        // where the mouse was last while dragging
  QBasicTimer drag_scroll_;  // runs while dragging past an edge
  mutable std::vector<std::int64_t> starts_;  // measured when first asked after a change
  QString excerpt_;  // the first lines, as the last change event carried them
};

}  // namespace widgets
