// The memo as screen readers see it.
#include <QAccessibleWidget>
#include <algorithm>

#include "Accessibility.h"
#include "ControlWidgets.h"
#include "MemoWidget.h"

namespace widgets {

namespace {

// The memo as screen readers see it, as they see the system's read-only
// edit: multi-line text named by its label, with a caret and a selection.
// Every answer costs the same however many lines there are.
class MemoAccessible final : public QAccessibleWidget, public PieceTextInterface {
 public:
  explicit MemoAccessible(MemoWidget* memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

  // The class has two bases, and the caller casts the returned void pointer straight back to the
  // text interface, so it must point at that base and not at the object's start. Without this case
  // Qt would find no text here.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    // The role passed to the constructor is editable text, so this flag is what tells a screen
    // reader that typing changes nothing.
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
  }
  // One text: its viewport and scroll bars are no objects of their own.
  int childCount() const override { return 0; }
  // These must agree with the count of 0; QAccessibleWidget's own versions would answer with the
  // child widgets.
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    // With another index or nothing selected, both ends stay 0.
    if (index != 0 || !Memo()->HasSelection()) return;
    *start = Memo()->OffsetOf(Memo()->SelectionStart());
    *end = Memo()->OffsetOf(Memo()->SelectionEnd());
  }
  int selectionCount() const override { return Memo()->HasSelection() ? 1 : 0; }
  // There is at most one selection, so adding one replaces it.
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  // Drops the selection by sending the caret to where it already stands.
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
    // A negative end means the end of the text; an end before start gives an empty string.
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
    // LineText lacks the '\n', so an offset on it gives column == shown.size(): a rectangle one
    // pixel wide after the last character.
    const int column = std::clamp(offset - Memo()->LineStart(line), 0, int(shown.size()));
    const QFontMetrics metrics = Memo()->fontMetrics();
    const int x = line_rect.left() + metrics.horizontalAdvance(shown.left(column));
    const int width = column < shown.size() ? metrics.horizontalAdvance(shown.mid(column, 1)) : 1;
    // Accessibility rectangles are in screen coordinates, while the line's are in the viewport's.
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
      // Direction picks the previous, same or next line. In "ab\ncd", the line after offset 1 is
      // "cd", from 3 to 5.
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
    // An empty span at direction 0 is left as the answer.
    if (span.start == span.end && direction != 0) {  // past this line: the next or previous one
      line += direction;
      if (line < 0 || line >= count) {
        *start = *end = line < 0 ? 0 : characterCount();
        return QString();
      }
      piece = WithNewline(line);
      // Going back, the search starts at the end of the previous line; going on, the piece at
      // offset 0 of the next line is itself the answer, hence direction 0. In "ab\ncd", the
      // character after offset 2, the '\n', is "c", from 3 to 4.
      span = TextPieceAt(piece, direction < 0 ? static_cast<int>(piece.size()) : 0, boundary,
                         direction < 0 ? -1 : 0);
    }
    *start = Memo()->LineStart(line) + span.start;
    *end = Memo()->LineStart(line) + span.end;
    return piece.mid(span.start, span.end - span.start);
  }
};

}  // namespace

QAccessibleInterface* AccessibleMemo(const QString&, QObject* object) {
  // Qt offers its factories objects of every kind, and nullptr leaves this one to the others. Qt's
  // accessibility cache owns the interface returned.
  if (auto* memo = dynamic_cast<MemoWidget*>(object)) return new MemoAccessible(memo);
  return nullptr;
}

}  // namespace widgets
