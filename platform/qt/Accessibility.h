// What the Qt window classes add to Qt's accessibility: text boundaries that
// never reach Qt's own boundary finder, line edits answered through them and
// heard focused first, spoken notices, and the events Qt's AT-SPI bridge does
// not pass on.
#pragma once

#include <QAccessible>
#include <QLineEdit>
#include <QString>

class QWidget;

namespace widgets {

// A half-open range of UTF-16 offsets into a text.
struct TextSpan {
  int start = 0;
  int end = 0;
};

// The piece of text that holds offset, or that stands just before or after
// that piece, for a character, word, sentence or line boundary. A word is a
// run of letters and digits with what follows it up to the next word; a
// sentence and a line are the whole text, which holds one line. Works on the
// text alone, in time linear in its length, for any text and offset.
TextSpan TextPieceAt(const QString& text, int offset, QAccessible::TextBoundaryType boundary,
                     int direction);  // -1 before, 0 at, 1 after

// A text interface whose offset queries come from one Piece: the text that
// holds offset, or stands just before or after it, with its span. The text
// carries no attributes.
class PieceTextInterface : public QAccessibleTextInterface {
 public:
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return QString();
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                           int* end) const override {
    return Piece(offset, boundary, -1, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                       int* end) const override {
    return Piece(offset, boundary, 0, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                          int* end) const override {
    return Piece(offset, boundary, 1, start, end);
  }

 protected:
  virtual QString Piece(int offset, QAccessible::TextBoundaryType boundary,
                        int direction,  // -1 before, 0 at, 1 after
                        int* start, int* end) const = 0;
};

// A line edit heard as focused before anything in it is selected. Tabbed to,
// Qt 6.4's line edit selects its text and sends the selection and caret
// events before the focus event, so a screen reader says the text and
// "selected" before the edit's label. This one, tabbed to, selects nothing if
// it is read-only, as nobody types over its text; else it selects its text
// once the focus event is out.
class LineEdit final : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* event) override;
};

// Registers the program's accessible interfaces: its line edits answer text
// boundaries themselves. Idempotent.
void InstallAccessibleFactories();

// Speaks text to the user of a screen reader as a notice from window, without
// showing anything or moving the focus.
void Announce(QWidget* window, const QString& text);

// Tells screen readers that the tree item behind item was opened or closed,
// which Qt's bridge does not report.
void ReportExpanded(QAccessibleInterface* item, bool expanded);

}  // namespace widgets
