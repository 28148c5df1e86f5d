// Text boundaries, line edits, notices and expansion events for screen readers.
#include "Accessibility.h"

#include <QAccessibleWidget>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace widgets {

namespace {

// Marks count as word characters so that a combining accent keeps its word whole: "e" followed by
// U+0301 stays inside one word rather than ending it.
bool IsWordCharacter(QChar character) { return character.isLetterOrNumber() || character.isMark(); }

// The character at position, a surrogate pair whole; empty past either end.
TextSpan CharacterAt(const QString& text, int position) {
  // Callers may pass the end of the previous character, so a position at or past the end gives an
  // empty span at length, not an error. A surrogate without its partner counts as one character.
  const int length = static_cast<int>(text.size());
  if (position < 0) return {0, 0};
  if (position >= length) return {length, length};
  int end = position + 1;
  if (text[position].isHighSurrogate() && end < length && text[end].isLowSurrogate()) ++end;
  return {position, end};
}

}  // namespace

// Spans are half-open and count UTF-16 units. A direction of 0 asks for the piece around offset, a
// negative one for the piece before it and a positive one for the piece after it; where there is
// none, the span is empty, at 0 or at the text's length. In "/home/user" the word pieces are "/"
// {0,1}, "home/" {1,6} and "user" {6,10}, so offset 3 gives {1,6}, the piece before it {0,1} and
// the one after it {6,10}.
TextSpan TextPieceAt(const QString& text, int offset, QAccessible::TextBoundaryType boundary,
                     int direction) {
  const int length = static_cast<int>(text.size());
  if (length == 0) return {0, 0};
  // An offset equal to length is kept, since a caret can stand behind the last character.
  offset = std::clamp(offset, 0, length);
  // An offset in the middle of a surrogate pair moves to the pair's start, so the cases below
  // never begin with half a character.
  if (offset > 0 && offset < length && text[offset].isLowSurrogate() &&
      text[offset - 1].isHighSurrogate()) {
    --offset;
  }
  switch (boundary) {
    case QAccessible::CharBoundary: {
      const TextSpan at = CharacterAt(text, offset);
      if (direction == 0) return at;
      if (direction > 0) return CharacterAt(text, at.end);
      if (offset == 0) return {0, 0};
      // The character before may itself be a pair, so one step back can land on its low half. With
      // units a, high, low, b, offset 3 steps to 2 and then to 1, giving {1,3}.
      int previous = offset - 1;
      if (previous > 0 && text[previous].isLowSurrogate() && text[previous - 1].isHighSurrogate()) {
        --previous;
      }
      return CharacterAt(text, previous);
    }
    case QAccessible::WordBoundary: {
      // A piece starts where a word starts, and at the text's start.
      const auto starts_piece = [&](int position) {
        // The test for 0 comes first, which keeps text[position - 1] from being read before the
        // text's start. Separators belong to the piece of the word they follow.
        return position == 0 ||
               (IsWordCharacter(text[position]) && !IsWordCharacter(text[position - 1]));
      };
      // Ends at 0 at the latest, as position 0 starts a piece. The position passed in must be
      // below length, because its character is read.
      const auto start_at_or_before = [&](int position) {
        while (position > 0 && !starts_piece(position)) --position;
        return position;
      };
      const auto next_start = [&](int position) {
        // Moves at least one step before testing, otherwise a position that starts a piece would
        // be returned as its own successor and the piece would be empty.
        do {
          ++position;
        } while (position < length && !starts_piece(position));
        return std::min(position, length);
      };
      // There is no character at length to test, so this offset is answered apart from the rest.
      // The caret stands behind the last piece, which makes that piece the one before it: in
      // "/home/user", offset 10 gives {6,10}.
      if (offset == length) {
        if (direction > 0) return {length, length};
        if (direction < 0) {
          const int start = start_at_or_before(length - 1);
          return {start, length};
        }
        return {length, length};
      }
      const int start = start_at_or_before(offset);
      const TextSpan at{start, next_start(start)};
      if (direction == 0) return at;
      if (direction > 0)
        return at.end >= length ? TextSpan{length, length} : TextSpan{at.end, next_start(at.end)};
      if (at.start == 0) return {0, 0};
      // The unit just before this piece belongs to the previous one, so searching back from there
      // finds where that one starts, and it ends where this one begins.
      return {start_at_or_before(at.start - 1), at.start};
    }
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
    case QAccessible::NoBoundary:
      break;
  }
  // For the other boundaries the whole text is a single piece, with nothing before or after it.
  if (direction == 0) return {0, length};
  return direction < 0 ? TextSpan{0, 0} : TextSpan{length, length};
}

namespace {

// A line edit as screen readers see it. Qt's own one asks Qt's boundary
// finder for words and sentences, which never returns on a text that starts
// with '/', as every path does; this one finds them itself.
class LineEditAccessible final : public QAccessibleWidget,
                                 public PieceTextInterface,
                                 public QAccessibleEditableTextInterface {
 public:
  explicit LineEditAccessible(QLineEdit* edit)
      : QAccessibleWidget(edit, QAccessible::EditableText) {}

  // The casts matter: each base lies at its own address within the object, and the caller turns
  // the void pointer back into the interface it asked for. Returning plain this would hand it the
  // wrong base.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Value) return Shown();
    return QAccessibleWidget::text(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = Edit()->isReadOnly();
    state.editable = !state.readOnly;
    state.selectableText = true;
    // Every echo mode but Normal counts as a password, including the one that shows nothing at
    // all.
    state.passwordEdit = Edit()->echoMode() != QLineEdit::Normal;
    return state;
  }

  // --- text ---
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    // A line edit has at most one selection, index 0. The outputs are already zero here, so
    // another index or no selection reads as the empty range 0 to 0.
    if (index != 0 || !Edit()->hasSelectedText()) return;
    *start = Edit()->selectionStart();
    *end = *start + Edit()->selectionLength();
  }
  int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { Edit()->deselect(); }
  // QLineEdit takes a start and a length, not an end. A reversed range gives a negative length,
  // which selects backwards: 5 to 2 becomes setSelection(5, -3), with the caret left at 2.
  void setSelection(int, int start, int end) override {
    const int length = characterCount();
    start = std::clamp(start, 0, length);
    end = std::clamp(end, 0, length);
    Edit()->setSelection(start, end - start);
  }
  int cursorPosition() const override { return Edit()->cursorPosition(); }
  void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
  QString text(int start, int end) const override {
    const QString shown = Shown();
    start = std::clamp(start, 0, static_cast<int>(shown.size()));
    // A negative end means the end of the text, and an end before start gives an empty string.
    // start has to be clamped first, since it is the lower bound here and must not exceed the
    // size.
    end = end < 0 ? static_cast<int>(shown.size()) : std::clamp(end, start, int(shown.size()));
    return shown.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Shown().size()); }
  QRect characterRect(int offset) const override {
    // The caret's rectangle, moved by the width of the text between.
    QLineEdit* edit = Edit();
    // The caret's rectangle already takes the edit's scrolling into account, so measuring from it
    // needs no knowledge of the scroll offset. With the caret at x 50 behind 40 pixels of text, an
    // offset behind 16 pixels lies at 50 + 16 - 40 = 26.
    const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QString shown = Shown();
    const int caret_at = edit->cursorPosition();
    offset = std::clamp(offset, 0, static_cast<int>(shown.size()));
    const QFontMetrics metrics = edit->fontMetrics();
    const int x = caret.left() + metrics.horizontalAdvance(shown.left(offset)) -
                  metrics.horizontalAdvance(shown.left(caret_at));
    // Behind the last character there is nothing to measure, so a width of one pixel stands for
    // the place itself.
    const int width = offset < shown.size() ? metrics.horizontalAdvance(shown.mid(offset, 1)) : 1;
    return QRect(edit->mapToGlobal(QPoint(x, caret.top())), QSize(width, caret.height()));
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
  }
  // A line edit scrolls to keep its caret in view, so moving the caret brings the text there into
  // sight.
  void scrollToSubstring(int, int end) override { Edit()->setCursorPosition(end); }

  // --- editable text: refused while the edit is read-only ---
  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  // Inserting and deleting come through here too, as an empty range and an empty text, so the
  // refusal below covers all three. In "/tmp/a", replacing 5 to 6 with "bc" gives "/tmp/bc" and
  // puts the caret at 7.
  void replaceText(int start, int end, const QString& text) override {
    QLineEdit* edit = Edit();
    if (edit->isReadOnly() || edit->echoMode() != QLineEdit::Normal) return;
    QString changed = edit->text();
    start = std::clamp(start, 0, static_cast<int>(changed.size()));
    end = std::clamp(end, start, static_cast<int>(changed.size()));
    changed.replace(start, end - start, text);
    edit->setText(changed);
    // Must follow setText, which moves the caret to the end of the text.
    edit->setCursorPosition(start + static_cast<int>(text.size()));
  }

 private:
  // The cast holds because the constructor accepts nothing but a QLineEdit.
  QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
  // What the edit shows; a password's dots, never its text.
  QString Shown() const { return Edit()->displayText(); }

  QString Piece(int offset, QAccessible::TextBoundaryType boundary, int direction, int* start,
                int* end) const override {
    // The pieces are cut from the shown text, the same text that characterCount and text measure,
    // so offsets agree between them and a password gives pieces of its mask.
    const QString shown = Shown();
    const TextSpan span = TextPieceAt(shown, offset, boundary, direction);
    *start = span.start;
    *end = span.end;
    return shown.mid(span.start, span.end - span.start);
  }
};

// Qt asks its factories with the object's class name and then with those of its base classes, so
// classes derived from QLineEdit arrive here under this name as well. Returning null leaves the
// object to other factories. Qt takes ownership of the interface returned.
QAccessibleInterface* AccessibleLineEdit(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String("QLineEdit")) return nullptr;
  auto* edit = qobject_cast<QLineEdit*>(object);
  return edit != nullptr ? new LineEditAccessible(edit) : nullptr;
}

// A notice as screen readers see it: an unseen notification from a window,
// named by its text. A reader asks for the name once the event reaches it, so
// each notice in quick succession needs an object of its own.
class NoticeAccessible final : public QAccessibleInterface {
 public:
  explicit NoticeAccessible(QWidget* window) : window_(window) {}

  bool isValid() const override { return window_ != nullptr; }
  // With no object behind it, the notice cannot be found or cleaned up through a QObject. Notices
  // therefore registers it and later deletes it by its id.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return window_ != nullptr ? window_->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(window_.data());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text type) const override {
    return type == QAccessible::Name ? text_ : QString();
  }
  void setText(QAccessible::Text type, const QString& text) override {
    if (type == QAccessible::Name) text_ = text;
  }
  QRect rect() const override { return QRect(); }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override { return QAccessible::State(); }

 private:
  // Turns null when the window is destroyed, after which isValid reports false and window gives
  // null.
  QPointer<QWidget> window_;
  QString text_;
};

// A window's notices, used in turn: enough that a reader behind by a few
// notices still finds each one's own text.
class Notices final : public QObject {
 public:
  // Being a child of the window, the set is destroyed along with it. Registering hands each
  // interface to Qt, which keeps it until the destructor deletes it by id, so only ids are stored.
  explicit Notices(QWidget* window) : QObject(window) {
    for (QAccessible::Id& id : ids_) {
      id = QAccessible::registerAccessibleInterface(new NoticeAccessible(window));
    }
  }
  ~Notices() override {
    for (const QAccessible::Id id : ids_) QAccessible::deleteAccessibleInterface(id);
  }

  QAccessibleInterface* Next() {
    // Steps before use, so the slots go 1 to 7, then 0. The ninth notice overwrites the text of
    // the first.
    next_ = (next_ + 1) % kCount;
    return QAccessible::accessibleInterface(ids_[next_]);
  }

 private:
  static constexpr int kCount = 8;
  QAccessible::Id ids_[kCount] = {};
  int next_ = 0;
};

QAccessibleInterface* NextNotice(QWidget* window) {
  Notices* notices = nullptr;
  for (QObject* child : window->children()) {
    // Notices has no Q_OBJECT macro, so qobject_cast could not tell it from other children;
    // dynamic_cast can. A failed cast also resets notices to null, so the test after the loop is
    // right when no child matches.
    if ((notices = dynamic_cast<Notices*>(child)) != nullptr) break;
  }
  if (notices == nullptr) notices = new Notices(window);
  return notices->Next();
}

// The name of the connection to the accessibility bus that Qt's bridge opens.
const char kBridgeConnection[] = "a11y";

}  // namespace

// QLineEdit selects all its text itself when focus comes by Tab or shortcut. For those reasons the
// selection is held back to a later turn of the event loop; a read-only edit gets focus without
// any selection.
void LineEdit::focusInEvent(QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
      reason != Qt::ShortcutFocusReason) {
    QLineEdit::focusInEvent(event);
    return;
  }
  // Taken as a click gives it, which selects nothing.
  QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
  QLineEdit::focusInEvent(&plain);
  if (isReadOnly()) return;
  // Focus may have moved on, or something may have been selected, by the time this runs, so both
  // are checked again. With this as context, the call is dropped if the edit is destroyed first.
  QTimer::singleShot(0, this, [this] {
    if (hasFocus() && !hasSelectedText()) selectAll();
  });
}

void InstallAccessibleFactories() {
  // The static's initializer runs once however often this is called, so the factory is installed a
  // single time. installFactory returns nothing, hence the comma expression to give the static a
  // value.
  static const bool installed = (QAccessible::installFactory(AccessibleLineEdit), true);
  (void)installed;
}

void Announce(QWidget* window, const QString& text) {
  if (window == nullptr || !QAccessible::isActive()) return;
  // The top-level window is used, so all widgets in it share one set of notices. The text must be
  // set before the event goes out, because readers ask for the name in response to it.
  QAccessibleInterface* notice = NextNotice(window->window());
  notice->setText(QAccessible::Name, text);
  // Screen readers speak a notification as it shows.
  QAccessibleEvent shown(notice, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

void ReportExpanded(QAccessibleInterface* item, bool expanded) {
  if (item == nullptr || !QAccessible::isActive()) return;
  // Qt's bridge passes no expanded state on, so the event goes out on the
  // bridge's own connection, where the item's path is known.
  QDBusConnection bus{QString::fromLatin1(kBridgeConnection)};
  // Naming the connection only looks it up and does not open it; without the bridge's connection
  // nothing is sent.
  if (!bus.isConnected()) return;
  // The path has to be the one under which the bridge presents the item, built from the same
  // unique id, or a reader could not match the event to it.
  const QString path =
      QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(item));
  // The sender as a structure of bus name and root object path, which tells a reader which
  // application the item belongs to.
  QDBusArgument application;
  application.beginStructure();
  application << bus.baseService()
              << QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"));
  application.endStructure();
  QDBusMessage signal = QDBusMessage::createSignal(
      path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
  // The order and types of the arguments form the signature siiv(so), by which receivers read the
  // event: the state's name, 1 or 0 for on or off, an unused number, an unused variant and the
  // sender. Both numbers must stay plain ints.
  signal << QStringLiteral("expanded") << (expanded ? 1 : 0) << 0
         << QVariant::fromValue(QDBusVariant(0)) << QVariant::fromValue(application);
  bus.send(signal);
}

}  // namespace widgets
