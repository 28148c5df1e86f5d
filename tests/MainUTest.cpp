// The main window under Qt's offscreen platform, with the dialogs answered by
// the test and real folders on disk.
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "AnsiCodePage.h"
#include "Dialogs.h"
#include "LegacyLetterRule.h"
#include "MainU.h"
#include "RunReport.h"
#include "NameMapping.h"
#include "PosixFileSystem.h"
#include "ScriptedDialogs.h"
#include "SystemFileSystem.h"
#include "TempFolder.h"

using testing_support::TempFolder;
using Strings = std::vector<std::string>;
using testing_support::ScriptedDialogs;

namespace {

// Built into the form by init(), so that a name of one legacy letter is a file to convert:
// "\x80.txt" ends as "А.txt". At namespace scope it outlives the forms made with it.
const testing_support::LegacyLetterRule legacy_letter_rule;

// Looks a widget up by its object name, first among the top-level windows themselves, then at any
// depth below each of them. The first match wins, and null means that no window holds the name.
QWidget* Widget(const char* name) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == name) return window;
    if (auto* child = window->findChild<QWidget*>(name)) return child;
  }
  return nullptr;
}

// Copies the memo's lines into strings of their own, as the raw bytes the memo holds rather than
// the text it shows, so that a result taken before a run can still be compared after the list is
// refilled.
Strings Lines(const widgets::TMemo& memo) {
  Strings lines;
  for (int i = 0; i < memo.LineCount(); ++i) lines.emplace_back(memo.Line(i));
  return lines;
}

// Every object of the accessible tree under root, depth first, root included.
std::vector<QAccessibleInterface*> AccessibleTree(QAccessibleInterface* root) {
  // Each object comes before what lies below it, and the trees of its children follow in child
  // order.
  std::vector<QAccessibleInterface*> tree{root};
  for (int i = 0; i < root->childCount(); ++i) {
    QAccessibleInterface* child = root->child(i);
    // Qt allows child() to give null for an index within childCount(); such a child is passed
    // over.
    if (child == nullptr) continue;
    const auto below = AccessibleTree(child);
    tree.insert(tree.end(), below.begin(), below.end());
  }
  return tree;
}

// The one object of the window's accessible tree with this role and name.
QAccessibleInterface* Accessible(QAccessible::Role role, const QString& name) {
  // Null stands for two outcomes, no match and more than one, so a test that checks for null also
  // fails when two controls share a role and a name.
  QAccessibleInterface* found = nullptr;
  for (QAccessibleInterface* object :
       AccessibleTree(QAccessible::queryAccessibleInterface(Widget("fmMain")))) {
    if (object->role() != role || object->text(QAccessible::Name) != name) continue;
    if (found != nullptr) return nullptr;  // not the one
    found = object;
  }
  return found;
}

// The lines of an accessible text, as a screen reader reads them one by one.
QStringList TextLines(QAccessibleInterface* text_object) {
  // Steps from line to line by the end offset that textAtOffset() reports. For "a.txt\nb.txt" the
  // offsets are 0 and 6, and the walk stops at 11, the character count. An empty text gives no
  // lines.
  QAccessibleTextInterface* text = text_object->textInterface();
  QStringList lines;
  // Each step takes the reported end as the next offset, so the walk relies on that end lying past
  // the offset asked for.
  for (int offset = 0, start = 0, end = 0; offset < text->characterCount(); offset = end) {
    QString line = text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
    // A line's text includes the break that ends it; the last line has none, hence the check
    // before cutting.
    if (line.endsWith(u'\n')) line.chop(1);
    lines << line;
  }
  return lines;
}

// Runs action the first time the window handles events, which during a run is
// while the first entry is in hand.
void AtFirstEvents(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

}  // namespace

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it, once per
// data row where a slot of the same name ending in _data fills a table. Each test and each row
// therefore starts with a new form, an empty temporary folder and no recorded dialogs.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void startsEmptyWithFocusOnBrowse();
  void placedOnTheScreen();
  void aControlOutlivingItsParentKeepsItsWidget();
  void layout_data();
  void layout();
  void tabWalksTheControlsInTheirOrder();
  void folderFieldTakesTheFocusSelectingNothing();
  void escapeEndsTheProgram();
  void enterClicksTheFocusedButtonOrConvert();
  void accessKeys_data();
  void accessKeys();
  void browse_data();
  void browse();
  void browseAtTheRootAddsNoSecondSeparator();
  void browseShowsConvertAsTheButtonEnterClicks();
  void browseIntoACyrillicFolderShowsItsName();
  void convertRenamesAndRefreshesTheList();
  void convertWithNoFolderListsTheCurrentDirectory();
  void convertReportsTheNamesItLeft();
  void reportListsTwentyNamesThenCountsTheRest();
  void convertReportsTheLegacyNamesItLeft();
  void browseAndConvertWaitDuringARunButAboutWorks();
  void exitDuringARunStopsItAndCloses_data();
  void exitDuringARunStopsItAndCloses();
  void aboutShowsTheProgramAndCredits();
  void accessibleTreeNamesTheControls_data();
  void accessibleTreeNamesTheControls();
  void accessibleListHoldsTheShownLines();
  void accessibleListCaretFollowsTheKeys_data();
  void accessibleListCaretFollowsTheKeys();
  void listSelectsAndCopies_data();
  void listSelectsAndCopies();
  void listContextMenu_data();
  void listContextMenu();
  void listScrollsSidewaysWithTheCaret();
  void accessibleListAndBarFollowARun();
  void accessibleListReadsAnyLineOfALongList();
  void accessibleFolderFieldTextPieces_data();
  void accessibleFolderFieldTextPieces();

 private:
  void Show();
  void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Presses the keys of a key sequence ("Shift+End, Ctrl+C") on target.
  static void PressKeys(QWidget* target, const QString& keys);
  // Answers the next picker with this folder and clicks Browse; after it the picker is back to
  // being cancelled.
  void BrowseTo(const std::string& folder);

  // Stands in for the real dialogs: it records boxes, pickers and beeps, and gives the picker its
  // answer. An empty answer is a picker the user cancelled.
  ScriptedDialogs dialogs_;
  // The form is built on this object, so it must be made before form_ and destroyed after it.
  std::optional<platform::PosixFileSystem> files_;
  std::unique_ptr<TfmMain> form_;
  std::optional<TempFolder> folder_;
};

// The scripted dialogs are in place before the form exists, so that nothing the form does can open
// a real dialog and wait for a user.
void MainWindowTest::init() {
  // A new object drops the records of the last test along with its answer and its on_box callback,
  // which may refer to local variables of a test that has ended.
  dialogs_ = ScriptedDialogs();
  widgets::ReplaceDialogs(&dialogs_);
  widgets::Application->Initialize();
  widgets::UseFolders(platform::SystemFolders());
  files_.emplace();
  folder_.emplace();
  form_ = std::make_unique<TfmMain>(*files_, legacy_letter_rule);
}

// Takes things down in the order that their use demands: the form goes while the file system it
// was built on and the scripted dialogs are still there. Accessibility is switched off at the end
// because some tests turn it on and the others run without it.
void MainWindowTest::cleanup() {
  form_.reset();
  folder_.reset();
  files_.reset();
  widgets::ReplaceDialogs(nullptr);
  QAccessible::setActive(false);
}

void MainWindowTest::Show() {
  form_->Show();
  QWidget* window = Widget("fmMain");
  // Keyboard focus belongs to the active window. Until this one is active,
  // QApplication::focusWidget() is null, and tabWalksTheControlsInTheirOrder() reads a name
  // through that pointer.
  QApplication::setActiveWindow(window);
  QVERIFY(QTest::qWaitForWindowActive(window));
}

void MainWindowTest::PressKey(int key, Qt::KeyboardModifiers modifiers) {
  QWidget* window = Widget("fmMain");
  // The window's own focusWidget() names the control that has or would get the focus, even while
  // the window is not active. With no such control the key goes to the window itself.
  QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
  QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

// A QKeySequence holds at most four key presses, so a longer series has to be split over several
// calls, as the steps of listSelectsAndCopies() allow.
void MainWindowTest::PressKeys(QWidget* target, const QString& keys) {
  const QKeySequence sequence(keys);
  // Without this check, text that gives no keys would press nothing, and a test expecting no
  // change would pass for the wrong reason.
  QVERIFY2(!sequence.isEmpty(), qPrintable(keys));
  for (int i = 0; i < sequence.count(); ++i) {
    QTest::keyClick(target, sequence[i].key(), sequence[i].keyboardModifiers());
  }
}

void MainWindowTest::BrowseTo(const std::string& folder) {
  dialogs_.answer = folder;
  form_->btnBrowse.Click();
  // Cleared so that a later click on Browse counts as cancelled unless the test sets an answer
  // again.
  dialogs_.answer.reset();
}

// At its place, or kept on a screen too small for it once scaled (a run of
// its own sets QT_SCALE_FACTOR=2 for this).
void MainWindowTest::placedOnTheScreen() {
  Show();
  QWidget* window = Widget("fmMain");
  const QRect screen = window->screen()->availableGeometry();
  const QPoint place = window->pos();
  // The exact place is asked for only where the whole window fits there. On a smaller screen the
  // checks below ask that its top left corner and its right edge stay on the screen.
  if (screen.contains(QRect(QPoint(340, 112), window->size()))) {
    QCOMPARE(place, QPoint(340, 112));
  }
  QVERIFY2(place.x() >= screen.left() && place.y() >= screen.top(),
           qPrintable(QString("%1,%2 on %3x%4")
                          .arg(place.x())
                          .arg(place.y())
                          .arg(screen.width())
                          .arg(screen.height())));
  // Scaled, a logical pixel's edge may round one way or the other.
  QVERIFY2(window->geometry().right() <= screen.right() + 1,
           qPrintable(
               QString("right edge %1 on %2").arg(window->geometry().right()).arg(screen.right())));
}

void MainWindowTest::aControlOutlivingItsParentKeepsItsWidget() {
  // The button is declared before the panel it is placed on, so C++ would
  // destroy the panel first: its widget must not take the button's with it.
  struct Form : widgets::TForm {
    // Members are destroyed in the reverse of their declaration, so at the end of a Form the panel
    // goes before the button.
    std::optional<widgets::TButton> button;
    std::optional<widgets::TPanel> panel;
  };
  Form form;
  form.panel.emplace(form);
  form.button.emplace(*form.panel, "&Go");
  form.button->SetName("outliving");
  form.button->SetDefault(true);
  // A QPointer turns null when its widget is deleted, which lets the checks below tell a widget
  // that is gone from one that is merely hidden.
  const QPointer<QWidget> button = Widget("outliving");
  QVERIFY(button);
  // Does by hand what the end of Form would do, while the test can still look at the button
  // between the two steps.
  form.panel.reset();
  QVERIFY2(button, "the button's widget went with the panel's");
  // With the panel gone the button has no window to be seen in, and it must not turn up as a
  // window of its own.
  QVERIFY(!button->isVisible());
  form.button.reset();
  QVERIFY2(!button, "the button's widget outlived the button");
  // SetDefault(true) made this the button Enter clicks. The form has to forget it when it is
  // destroyed, or Enter would follow a pointer to a dead button.
  QVERIFY2(form.EnterButton(nullptr) == nullptr, "the form still names the button gone");
}

void MainWindowTest::startsEmptyWithFocusOnBrowse() {
  Show();
  QWidget* window = Widget("fmMain");
  QCOMPARE(window->windowTitle(), QStringLiteral("Quinterel"));
  // The program's title differs from the window's. It is the one the message boxes carry, as the
  // tests of the reports and of About check.
  QCOMPARE(widgets::Application->Title(), "Zamblix");
  QCOMPARE(window->pos(), QPoint(340, 112));  // of the frame, as the system places windows
  QCOMPARE(window->size(), QSize(346, 350));
  // An equal smallest and largest size is what keeps the user from resizing the window; the
  // maximize button is missing for the same reason.
  QCOMPARE(window->minimumSize(), window->maximumSize());
  QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);

  QCOMPARE(form_->edtFolder.Text(), "");
  QCOMPARE(form_->mmFiles.LineCount(), 0);
  QCOMPARE(form_->pbProgress.Position(), 0);
  QVERIFY(form_->btnBrowse.Focused());
}

// Each row is named after the object it measures, and layout() finds the widget by that name.
// Positions count from the corner of the control's own parent, so those of a control on a panel
// count from the panel. An empty caption means that none is compared.
void MainWindowTest::layout_data() {
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("caption");
  QTest::newRow("bvlBottom") << QRect(0, 311, 346, 8) << QString();
  QTest::newRow("bvlTop") << QRect(0, 49, 346, 8) << QString();
  QTest::newRow("lblBrowse") << QRect(16, 80, 126, 13) << "Folder containing the files :";
  QTest::newRow("lblFiles") << QRect(16, 168, 116, 13) << "Files found in this folder :";
  QTest::newRow("btnBrowse") << QRect(264, 120, 65, 25) << "&Browse";
  QTest::newRow("pnlBottom") << QRect(0, 319, 346, 31) << QString();
  QTest::newRow("btnClose") << QRect(264, 4, 66, 25) << "E&xit";
  QTest::newRow("btnAbout") << QRect(16, 4, 49, 25) << "&About";
  QTest::newRow("btnConvert") << QRect(176, 4, 83, 25) << "&Convert";
  QTest::newRow("pnlTop") << QRect(0, 0, 346, 49) << QString();
  QTest::newRow("imgIcon") << QRect(8, 8, 32, 32) << QString();
  QTest::newRow("lblCaption") << QRect(48, 8, 124, 13) << "Quinterel";
  QTest::newRow("lblInfo") << QRect(64, 25, 208, 13)
                           << "Converts DOS to Windows cyrillic file names";
  QTest::newRow("edtFolder") << QRect(16, 96, 313, 21) << QString();
  QTest::newRow("mmFiles") << QRect(16, 184, 313, 89) << QString();
  QTest::newRow("pbProgress") << QRect(16, 272, 313, 16) << QString();
}

void MainWindowTest::layout() {
  QFETCH(QRect, geometry);
  QFETCH(QString, caption);
  Show();
  QWidget* control = Widget(QTest::currentDataTag());
  QVERIFY(control != nullptr);
  QCOMPARE(control->pos(), geometry.topLeft());
  // A label is held to its place and text, and to a width of at least the table's, not an exact
  // one. A label whose row has no caption goes on to the exact size check below.
  if (auto* label = qobject_cast<QLabel*>(control); label != nullptr && !caption.isEmpty()) {
    // Labels size themselves to their text, which the font may make wider.
    QCOMPARE(label->text(), caption);
    QVERIFY(label->width() >= geometry.width());
    QVERIFY(label->width() >= label->sizeHint().width());
    // 346 is the width of the window, so a label that grows with the font must still end inside
    // it.
    QVERIFY(label->geometry().right() < 346);
    return;
  }
  QCOMPARE(control->size(), geometry.size());
  if (auto* button = qobject_cast<QPushButton*>(control)) {
    QCOMPARE(button->text(), caption);
    // The '&' marks the access key and is not drawn, so it is not measured. The text needs 8
    // pixels to spare: "Convert", on a button 83 wide, may take up to 75.
    const int text_width = button->fontMetrics().horizontalAdvance(QString(caption).remove('&'));
    QVERIFY(text_width + 8 <= button->width());
  }
}

void MainWindowTest::tabWalksTheControlsInTheirOrder() {
  Show();
  QStringList visited;
  // Six controls take the focus. The seventh turn notes where the sixth Tab led, which has to be
  // the first control again.
  for (int i = 0; i < 7; ++i) {
    visited << QApplication::focusWidget()->objectName();
    PressKey(Qt::Key_Tab);
  }
  QCOMPARE(visited, (QStringList{"btnBrowse", "btnAbout", "btnClose", "btnConvert", "edtFolder",
                                 "mmFiles", "btnBrowse"}));
}

// Tabbed to, the read-only folder field selects nothing: a selection made as
// Qt's line edit takes the focus reaches screen readers before the focus does.
void MainWindowTest::folderFieldTakesTheFocusSelectingNothing() {
  Show();
  BrowseTo(folder_->Text());
  auto* field = qobject_cast<QLineEdit*>(Widget("edtFolder"));
  // Browse leaves the focus on Convert, and the folder field comes next in the tab order, so one
  // Tab should do. The limit of four ends the loop if the field is never reached.
  for (int i = 0; i < 4 && !field->hasFocus(); ++i) PressKey(Qt::Key_Tab);
  QVERIFY(field->hasFocus());
  QVERIFY(!field->hasSelectedText());
  QCOMPARE(field->cursorPosition(), 0);
  // Shift+End selects from the caret to the end, so it gives the whole path only because the caret
  // stands at 0.
  PressKey(Qt::Key_End, Qt::ShiftModifier);  // the user may still select it
  QCOMPARE(field->selectedText(), QString::fromStdString(folder_->Text()));
}

void MainWindowTest::escapeEndsTheProgram() {
  bool timed_out = false;
  // Run() keeps the test inside the event loop, so the key press is queued before it and comes
  // once the loop turns. The window is made active here because Show(), which does so in other
  // tests, is not called.
  QTimer::singleShot(0, [this] {
    QApplication::setActiveWindow(Widget("fmMain"));
    PressKey(Qt::Key_Escape);
  });
  QTimer::singleShot(5000, [&] {
    timed_out = true;
    QApplication::quit();
  });
  widgets::Application->Run(*form_);
  QVERIFY(!timed_out);
  QVERIFY(!form_->Visible());
}

void MainWindowTest::enterClicksTheFocusedButtonOrConvert() {
  Show();
  // The button Enter would click is the one drawn as the default.
  const auto drawn_default = [] {
    QStringList names;
    for (const char* name : {"btnBrowse", "btnAbout", "btnClose", "btnConvert"}) {
      if (qobject_cast<QPushButton*>(Widget(name))->isDefault()) names << name;
    }
    return names;
  };
  QCOMPARE(drawn_default(), QStringList{"btnBrowse"});
  // No answer is set, so the picker opens, notes its title and is cancelled. No beep shows that
  // Enter did not reach Convert as well.
  PressKey(Qt::Key_Return);  // Browse holds the focus and takes Enter itself
  QCOMPARE(dialogs_.picker_titles, Strings{"Select folder :"});
  QVERIFY(dialogs_.beeps.empty());

  form_->edtFolder.SetFocus();
  QCOMPARE(drawn_default(), QStringList{"btnConvert"});
  PressKey(Qt::Key_Return);  // the edit lets Enter pass to Convert
  // One beep is the mark of a run that ended, here a run with no folder chosen. The count staying
  // at 1 further down shows that Enter did not start another.
  QCOMPARE(dialogs_.beeps.size(), 1u);

  form_->mmFiles.SetFocus();
  // Key_Enter is the key on the number pad, where Key_Return is the main one.
  PressKey(Qt::Key_Enter);  // the list keeps Enter
  QCOMPARE(dialogs_.beeps.size(), 1u);

  form_->btnAbout.SetFocus();
  QCOMPARE(drawn_default(), QStringList{"btnAbout"});
  PressKey(Qt::Key_Return);
  QCOMPARE(dialogs_.boxes.size(), 1u);
  QCOMPARE(dialogs_.beeps.size(), 1u);
}

// Each key has one effect that can be counted: a picker, a beep at the end of a run, a box, or the
// window closing.
void MainWindowTest::accessKeys_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("boxes");
  QTest::addColumn<int>("pickers");
  QTest::addColumn<int>("beeps");
  QTest::addColumn<bool>("closed");
  QTest::newRow("Alt+B browses") << int(Qt::Key_B) << 0 << 1 << 0 << false;
  QTest::newRow("Alt+C converts") << int(Qt::Key_C) << 0 << 0 << 1 << false;
  QTest::newRow("Alt+A shows about") << int(Qt::Key_A) << 1 << 0 << 0 << false;
  QTest::newRow("Alt+X exits") << int(Qt::Key_X) << 0 << 0 << 0 << true;
}

void MainWindowTest::accessKeys() {
  QFETCH(int, key);
  QFETCH(int, boxes);
  QFETCH(int, pickers);
  QFETCH(int, beeps);
  QFETCH(bool, closed);
  Show();
  PressKey(key, Qt::AltModifier);
  // An access key may act a little after the key press, so this waits until the four kinds of
  // effect add up to one, a closed window counting as one. The checks after it tell which it was:
  // for Alt+X the three lists are empty and the window is hidden.
  QTRY_COMPARE(static_cast<int>(dialogs_.boxes.size() + dialogs_.picker_starts.size() +
                                dialogs_.beeps.size()) +
                   (form_->Visible() ? 0 : 1),
               1);
  QCOMPARE(static_cast<int>(dialogs_.boxes.size()), boxes);
  QCOMPARE(static_cast<int>(dialogs_.picker_starts.size()), pickers);
  QCOMPARE(static_cast<int>(dialogs_.beeps.size()), beeps);
  QCOMPARE(!form_->Visible(), closed);
}

// Each row: where the folder field stands before Browse, and what the user
// does in the picker. "chosen" is the temporary folder with files a.txt, b.txt.
void MainWindowTest::browse_data() {
  QTest::addColumn<QString>("before");  // "", "chosen" or "vanished"
  QTest::addColumn<bool>("pick");       // the user picks the temporary folder
  QTest::addColumn<QString>("picker_start");
  QTest::addColumn<QString>("after");  // "", or "chosen" for the folder with a '/'
  QTest::newRow("pick at start") << "" << true << ""
                                 << "chosen";
  QTest::newRow("cancel at start") << "" << false << ""
                                   << "";
  QTest::newRow("pick again") << "chosen" << true << "chosen"
                              << "chosen";
  QTest::newRow("cancel keeps the folder") << "chosen" << false << "chosen"
                                           << "chosen";
  // A folder that was removed after it was chosen is no place to start: the picker gets an empty
  // start, and cancelling leaves the field empty.
  QTest::newRow("cancel after the folder vanished") << "vanished" << false << ""
                                                    << "";
}

void MainWindowTest::browse() {
  QFETCH(QString, before);
  QFETCH(bool, pick);
  QFETCH(QString, picker_start);
  QFETCH(QString, after);

  // With no folder chosen, the list shows the current directory. Its single file has a name of its
  // own, so the result tells which of the two folders was read.
  TempFolder current_directory;
  current_directory.AddFile("in-current-directory");
  const auto previous_directory = std::filesystem::current_path();
  std::filesystem::current_path(current_directory.Text());
  // Added in reverse, so that a list showing "a.txt" first must have been sorted.
  folder_->AddFile("b.txt");
  folder_->AddFile("a.txt");
  TempFolder doomed;
  const std::string chosen = folder_->Text();
  // Turns the words of the data table into the paths of this run, which are not known when the
  // table is filled. Any other word, such as "", gives an empty path.
  const auto expand = [&](const QString& name) {
    return name == "chosen" ? chosen : name == "vanished" ? doomed.Text() : std::string();
  };
  Show();
  if (!before.isEmpty()) {
    BrowseTo(expand(before));
    QCOMPARE(form_->edtFolder.Text(), expand(before));
  }
  // Removed only after it was browsed to, so the field still names a folder that no longer exists.
  if (before == "vanished") std::filesystem::remove(doomed.Text());
  // Drops the picker that the setup opened; the check below expects just the one under test.
  dialogs_.picker_starts.clear();
  // Puts the focus somewhere other than Convert, so that the last check shows that Browse moved it
  // there.
  form_->btnAbout.SetFocus();

  // The picker answers without the '/' at the end, while the field is expected to show the folder
  // with it.
  dialogs_.answer =
      pick ? std::optional<std::string>(chosen.substr(0, chosen.size() - 1)) : std::nullopt;
  form_->btnBrowse.Click();
  // Put back before the checks, since a failed one returns from the test at once and would leave
  // the process in a folder that is then deleted.
  std::filesystem::current_path(previous_directory);

  QCOMPARE(dialogs_.picker_starts, Strings{expand(picker_start)});
  QCOMPARE(form_->edtFolder.Text(), expand(after));
  QCOMPARE(Lines(form_->mmFiles),
           after.isEmpty() ? Strings{"in-current-directory"} : (Strings{"a.txt", "b.txt"}));
  QVERIFY(form_->btnConvert.Focused());
}

// Without a window manager the window is not active again when the picker
// closes; Convert must still look like the button Enter clicks.
void MainWindowTest::browseShowsConvertAsTheButtonEnterClicks() {
  Show();
  auto* about = qobject_cast<QPushButton*>(Widget("btnAbout"));
  auto* convert = qobject_cast<QPushButton*>(Widget("btnConvert"));
  form_->btnAbout.SetFocus();
  QVERIFY(about->isDefault());
  // With no active window no focus event reaches the buttons, so the default mark has to move
  // without one.
  QApplication::setActiveWindow(nullptr);
  BrowseTo(folder_->Text());
  QVERIFY(convert->isDefault());
  QVERIFY(!about->isDefault());
}

void MainWindowTest::browseAtTheRootAddsNoSecondSeparator() {
  Show();
  // The root already ends in a separator, where other folders get one added; adding it here too
  // would give "//".
  BrowseTo("/");
  QCOMPARE(form_->edtFolder.Text(), "/");
}

void MainWindowTest::browseIntoACyrillicFolderShowsItsName() {
  // A legacy-named folder inside a UTF-8 one: each name is shown by its own rule.
  std::filesystem::create_directories(folder_->Path("Архив/\x8F\xA0"));
  // Opening the stream creates the file, and one byte is enough for its contents.
  std::ofstream(folder_->Path("Архив/\x8F\xA0/\x80.txt")).put('x');
  Show();
  // The picker answers with the folder's bytes.
  BrowseTo(folder_->Text() + "Архив/\x8F\xA0");
  // The field keeps the bytes of the path, which are needed to open the folder, while its widget
  // shows text: 0x8F reads as Џ and 0xA0 as a no-break space in Windows-1251, beside the UTF-8
  // part shown as itself.
  QCOMPARE(form_->edtFolder.Text(), folder_->Text() + "Архив/\x8F\xA0/");
  QCOMPARE(qobject_cast<QLineEdit*>(Widget("edtFolder"))->text(),
           QString::fromStdString(folder_->Text() + "Архив/Џ\u00A0/"));
  QCOMPARE(Lines(form_->mmFiles), Strings{"\x80.txt"});

  form_->btnConvert.Click();
  QCOMPARE(Lines(form_->mmFiles), Strings{"А.txt"});
  // The new name is looked for under the folder's old bytes: a run renames the files in the folder
  // and not the folder itself.
  QVERIFY(std::filesystem::exists(folder_->Path("Архив/\x8F\xA0/А.txt")));
}

void MainWindowTest::convertRenamesAndRefreshesTheList() {
  for (const char* name : {"\x80.txt", "\x81.txt", "\x82.txt", "\x83.txt"}) folder_->AddFile(name);
  Show();
  BrowseTo(folder_->Text());
  QCOMPARE(form_->mmFiles.LineCount(), 4);

  // Stays empty if the window handles no events during the run, and then the comparison with {1,
  // 4} fails.
  std::optional<std::pair<int, int>> bar_at_first_entry;
  // Queued before the click, because Click() returns only when the whole run is over.
  AtFirstEvents(
      [&] { bar_at_first_entry.emplace(form_->pbProgress.Position(), form_->pbProgress.Max()); });
  form_->btnConvert.Click();

  // The bar counts the entry in hand, so it stands at 1 of 4 before the first file is done, and is
  // back at 0 after the run.
  QCOMPARE(bar_at_first_entry, std::make_optional(std::pair{1, 4}));
  QCOMPARE(form_->pbProgress.Position(), 0);
  QCOMPARE(Lines(form_->mmFiles), (Strings{"А.txt", "Б.txt", "В.txt", "Г.txt"}));
  QCOMPARE(dialogs_.beeps, std::vector<unsigned>{widgets::kMbIconInformation});
  QVERIFY(std::filesystem::exists(folder_->Path("А.txt")));
}

// A name whose new name is taken stays, and the run ends with a warning that
// names it, over the refilled list, in place of the sound of success. A legacy
// name reads there as in the list, beside UTF-8 words.
void MainWindowTest::convertReportsTheNamesItLeft() {
  // Both "\x80.txt" and the existing "А.txt" lay claim to one name, so the first must stay, while
  // "\x81.txt" is free to become "Б.txt".
  for (const char* name : {"\x80.txt", "А.txt", "\x81.txt"}) folder_->AddFile(name);
  Show();
  BrowseTo(folder_->Text());
  std::optional<Strings> lines_under_the_report;
  // Runs while the box is up, which is the only moment that shows whether the list was refilled
  // before the report or after it.
  dialogs_.on_box = [&] { lines_under_the_report = Lines(form_->mmFiles); };
  form_->btnConvert.Click();

  QCOMPARE(dialogs_.boxes.size(), 1u);
  const testing_support::ScriptedDialogs::Box& report = dialogs_.boxes.front();
  QCOMPARE(report.owner, form_.get());
  QCOMPARE(report.type, widgets::kMbOk | widgets::kMbIconWarning);
  QCOMPARE(report.caption, std::string("Zamblix"));
  QCOMPARE(report.text, std::string("1 file could not be renamed:\r\n"
                                    "\r\nЂ.txt: a file named А.txt already exists"));
  // The name that stayed comes last: 0x80 reads as Ђ in Windows-1251, and the list sorts that
  // after А and Б.
  QCOMPARE(lines_under_the_report, std::make_optional(Strings{"А.txt", "Б.txt", "\x80.txt"}));
  QVERIFY(dialogs_.beeps.empty());
}

// With the system's own rule, names left as they are that still look legacy
// are said, as the words they may be: a short DOS word alone among modern
// names, and bytes that are no text.
void MainWindowTest::convertReportsTheLegacyNamesItLeft() {
  // Takes the place of the form from init(), whose rule converts single legacy letters too and so
  // would not leave these short names in doubt.
  form_ = std::make_unique<TfmMain>(*files_, platform::SystemNameRule());
  for (const char* name : {"\x8E\xAD.doc", "\xFF.txt", "\xE0\xE1\xE0.txt", "Привет.txt", "Отчёт №5.doc",
                           "\x84\xAE\xA3\xAE\xA2\xAE\xB0 \xA7\xA0 \xAD\xA0\xA5\xAC.doc"}) {
    folder_->AddFile(name);
  }
  Show();
  BrowseTo(folder_->Text());
  form_->btnConvert.Click();

  QCOMPARE(dialogs_.boxes.size(), 1u);
  const testing_support::ScriptedDialogs::Box& report = dialogs_.boxes.front();
  // An information icon and not the warning of a failed rename: here no rename was refused, names
  // were left on purpose.
  QCOMPARE(report.type, widgets::kMbOk | widgets::kMbIconInformation);
  // The names that are no text first, then those in doubt, each as it may read.
  QVERIFY(report.text.starts_with("3 files still have names that look legacy:\r\n"
                                  "\r\nя.txt (not UTF-8 text): left as it is\r\n"));
  // The DOS bytes 0x8E 0xAD stand for О and н, so the report can offer "Он" though the file keeps
  // its name. The next name, 0xE0 0xE1 0xE0, reads as "аба" in Windows-1251.
  QVERIFY(report.text.find("\r\nОн.doc (DOS name, not certain): left as it is") !=
          std::string::npos);
  QVERIFY(report.text.find("\r\nаба.txt (Windows-1251 name, not certain): left as it is") !=
          std::string::npos);
  const Strings lines = Lines(form_->mmFiles);
  // Only the long DOS name was converted. The names are compared as a set, so the order of the
  // list plays no part here.
  QCOMPARE(std::set<std::string>(lines.begin(), lines.end()),
           (std::set<std::string>{"Договор за наем.doc", "Отчёт №5.doc", "Привет.txt", "\xFF.txt",
                                  "\x8E\xAD.doc", "\xE0\xE1\xE0.txt"}));
}

void MainWindowTest::reportListsTwentyNamesThenCountsTheRest() {
  using conversion::RenameFailure;
  conversion::RunOutcome outcome{
      .renamed = 5, .unchanged = 2, .left = {}, .legacy = {}, .stranded = {}};
  // All 22 begin with the same reason. The lines below give n1 to n6 reasons of their own, so that
  // the report's first seven lines cover seven different ones.
  for (int i = 0; i < 22; ++i) {
    outcome.left.push_back({"n" + std::to_string(i), "m", {RenameFailure::kNoPermission, {}}});
  }
  outcome.left[1].why = {RenameFailure::kNameTooLong, {}};
  outcome.left[2].why = {RenameFailure::kInvalidName, {}};
  outcome.left[3].why = {RenameFailure::kGone, {}};
  // For a refusal without a wording of its own, the report prints the text that came with it.
  outcome.left[4].why = {RenameFailure::kRefused, "Input/output error"};
  outcome.left[5].why = {RenameFailure::kUnderSeveralNames, {}, {"\x8E\xAD.doc", "Он.doc"}};
  // The third member holds the names the one file goes under. The report shows each as the list
  // would, so the expected text passes the DOS name through ShownName().
  outcome.left[6].why = {RenameFailure::kMissing, {}};
  const std::string report = LeftNamesReport(outcome);
  QVERIFY(report.starts_with("22 files could not be renamed:\r\n\r\n"
                             "n0: no permission to rename it\r\n"
                             "n1: its new name would be too long\r\n"
                             "n2: its new name is not allowed here\r\n"
                             "n3: it was not found\r\n"
                             "n4: Input/output error\r\n"
                             "n5: it is one file under several names: " +
                             widgets::ShownName("\x8E\xAD.doc") + ", Он.doc\r\n"
                             "n6: it is under neither its old name nor its new one, and the "
                             "conversion stopped here\r\n"));
  // Names n0 to n19 make twenty, and 22 - 20 leaves the 2 that are only counted.
  QVERIFY(report.ends_with("\r\nn19: no permission to rename it\r\nand 2 more"));
  QCOMPARE(RunEndNotice(outcome),
           std::string("Conversion finished, 5 renamed, 2 left as they are, 22 could not be renamed"));

  // An empty report is how a run with nothing to tell is known.
  QCOMPARE(LeftNamesReport(conversion::RunOutcome{.renamed = 1, .unchanged = 0, .left = {},
                                                  .legacy = {}, .stranded = {}}),
           std::string());
  // A folder read only in part says so, files or not.
  QCOMPARE(LeftNamesReport(conversion::RunOutcome{.renamed = 1,
                                                  .unchanged = 0,
                                                  .left = {},
                                                  .legacy = {},
                                                  .stranded = {},
                                                  .read_whole = false}),
           std::string("The folder could not be read to its end: files beyond that point may "
                       "not have been converted."));
  // Nothing renamed, left or unchanged means there was nothing to work on, which gets its own
  // sentence in place of a row of zeros.
  QCOMPARE(RunEndNotice({}), std::string("Conversion finished, the folder holds no files"));
  // A stopped run changes the opening of the notice; the counts that follow stay the same.
  outcome.stopped = true;
  QCOMPARE(RunEndNotice(outcome), std::string("Conversion stopped when a file went missing, 5 "
                                              "renamed, 2 left as they are, 22 could not be "
                                              "renamed"));
}

void MainWindowTest::convertWithNoFolderListsTheCurrentDirectory() {
  TempFolder current_directory;
  current_directory.AddFile("\x80");
  const auto previous_directory = std::filesystem::current_path();
  std::filesystem::current_path(current_directory.Text());
  Show();
  form_->btnConvert.Click();
  // Restored ahead of the checks for the same reason as in browse(): a failed check leaves the
  // test at once.
  std::filesystem::current_path(previous_directory);
  // The form's own maximum is 0 here, yet the widget below must keep a range that is not empty.
  QCOMPARE(form_->pbProgress.Max(), 0);
  QCOMPARE(Lines(form_->mmFiles), Strings{"\x80"});  // listed, not renamed
  QCOMPARE(dialogs_.beeps.size(), 1u);
  // A run of nothing leaves the bar empty: with an empty range Qt's bar would
  // turn into an endless busy animation, and a screen reader divide by zero.
  auto* bar = qobject_cast<QProgressBar*>(Widget("pbProgress"));
  QVERIFY2(bar->maximum() > bar->minimum(), qPrintable(QString::number(bar->maximum())));
  QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(bar)->valueInterface();
  QVERIFY(value->maximumValue().toInt() > value->minimumValue().toInt());
  QCOMPARE(value->currentValue().toInt(), value->minimumValue().toInt());
}

void MainWindowTest::browseAndConvertWaitDuringARunButAboutWorks() {
  for (const char* name : {"\x80", "\x81"}) folder_->AddFile(name);
  TempFolder other;
  other.AddFile("\x82");
  Show();
  BrowseTo(folder_->Text());
  // The clicks arrive in the middle of the run, while Convert's own Click() has not returned. The
  // picker is given another folder to answer with, so a Browse that did go through would show in
  // the field, the list and the recorded pickers.
  AtFirstEvents([&] {
    dialogs_.answer = other.Text();
    form_->btnBrowse.Click();
    form_->btnConvert.Click();
    form_->btnAbout.Click();
  });
  form_->btnConvert.Click();

  QCOMPARE(dialogs_.picker_starts.size(), 1u);  // only the Browse before the run
  QCOMPARE(dialogs_.boxes.size(), 1u);
  QCOMPARE(dialogs_.beeps.size(), 1u);  // one run
  QCOMPARE(form_->edtFolder.Text(), folder_->Text());
  QCOMPARE(Lines(form_->mmFiles), (Strings{"А", "Б"}));
  // The other folder still holds its legacy name, so no second run reached it.
  QVERIFY(std::filesystem::exists(other.Path("\x82")));
}

void MainWindowTest::exitDuringARunStopsItAndCloses_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("Exit button") << "button";
  QTest::newRow("Esc") << "escape";
  QTest::newRow("title bar") << "title bar";
}

void MainWindowTest::exitDuringARunStopsItAndCloses() {
  QFETCH(QString, how);
  for (const char* name : {"\x80", "\x81", "\x82"}) folder_->AddFile(name);
  Show();
  BrowseTo(folder_->Text());
  // Taken before the run, since the order of the list decides which entry is converted first. That
  // need not be byte order: 0x82 reads as a punctuation mark in Windows-1251, the other two as
  // letters.
  const Strings entries = Lines(form_->mmFiles);
  int events = 0;
  // Asked for while the second entry is in hand, so only the first is renamed.
  std::function<void()> on_events = [&] {
    if (++events < 2) {
      QTimer::singleShot(0, on_events);
      return;
    }
    if (how == "button") form_->btnClose.Click();
    if (how == "escape") PressKey(Qt::Key_Escape);
    if (how == "title bar") Widget("fmMain")->close();
    QVERIFY(form_->Visible());  // not before the entry in hand is done
  };
  AtFirstEvents(on_events);
  form_->btnConvert.Click();

  QVERIFY(!form_->Visible());
  std::set<std::string> names;
  for (const auto& [name, inode] : folder_->NamesWithInodes()) names.insert(name);
  const auto first_converted =
      platform::AnsiCodePage::Windows1251().ToUtf8(conversion::ConvertName(entries[0]));
  // One renamed and two untouched shows both halves of the rule: the run stops before the next
  // rename, and what was already done is kept.
  QCOMPARE(names, (std::set<std::string>{*first_converted, entries[1], entries[2]}));
  // The sound belongs to a run that reached its end, so a stopped one makes none.
  QVERIFY(dialogs_.beeps.empty());
}

void MainWindowTest::aboutShowsTheProgramAndCredits() {
  Show();
  form_->btnAbout.Click();
  QCOMPARE(dialogs_.boxes.size(), 1u);
  const ScriptedDialogs::Box& box = dialogs_.boxes.front();
  QCOMPARE(box.caption, "Zamblix");
  QCOMPARE(box.type, widgets::kMbOk | widgets::kMbIconInformation);
  // Message boxes part their lines with "\r\n". Four breaks give the five pieces that are checked,
  // the second of them a blank line.
  const QStringList lines = QString::fromStdString(box.text).split("\r\n");
  QCOMPARE(lines.size(), 5);
  QCOMPARE(lines[0], "Zamblix v1.0");
  QCOMPARE(lines[1], "");
  QVERIFY(lines[3].contains("example.org") && lines[4].contains("@example.org"));
  QVERIFY(form_->Visible());
}

// Each control with a name, as a screen reader finds it by walking the window.
void MainWindowTest::accessibleTreeNamesTheControls_data() {
  QTest::addColumn<int>("role");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("control");
  QTest::newRow("Browse") << int(QAccessible::Button) << "Browse"
                          << "btnBrowse";
  QTest::newRow("Convert") << int(QAccessible::Button) << "Convert"
                           << "btnConvert";
  QTest::newRow("About") << int(QAccessible::Button) << "About"
                         << "btnAbout";
  QTest::newRow("Exit") << int(QAccessible::Button) << "Exit"
                        << "btnClose";
  QTest::newRow("folder field") << int(QAccessible::EditableText) << "Folder containing the files :"
                                << "edtFolder";
  QTest::newRow("file list") << int(QAccessible::EditableText) << "Files found in this folder :"
                             << "mmFiles";
  QTest::newRow("progress bar") << int(QAccessible::ProgressBar) << "Progress"
                                << "pbProgress";
  QTest::newRow("window") << int(QAccessible::Window) << "Quinterel"
                          << "fmMain";
}

void MainWindowTest::accessibleTreeNamesTheControls() {
  QFETCH(int, role);
  QFETCH(QString, name);
  QFETCH(QString, control);
  // Switched on before the window is shown, so that the controls report their changes from the
  // start.
  QAccessible::setActive(true);
  Show();
  QAccessibleInterface* object = Accessible(static_cast<QAccessible::Role>(role), name);
  QVERIFY(object != nullptr);
  // Role and name alone could belong to the wrong control; this ties what was found to the widget
  // itself.
  QCOMPARE(object->object(), Widget(control.toLatin1().constData()));
  if (role == QAccessible::EditableText) {
    QVERIFY(object->state().readOnly);
    QCOMPARE(object->childCount(), 0);
    QCOMPARE(object->textInterface()->characterCount(), 0);  // empty at start
    // The name must come with a relation to a label whose text is that same name, and there must
    // be exactly one such label.
    const auto labels = object->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.front().first->text(QAccessible::Name), name);
  }
}

void MainWindowTest::accessibleListHoldsTheShownLines() {
  folder_->AddFile("b.txt");
  folder_->AddFile("a.txt");
  folder_->AddFile("\xCF\xF0\xE8\xE2\xE5\xF2.txt");  // Windows-1251
  QAccessible::setActive(true);
  Show();
  // Fetched while the list is still empty and used again after Browse, so the same object must
  // follow the new contents.
  QAccessibleInterface* list =
      Accessible(QAccessible::EditableText, "Files found in this folder :");
  QVERIFY(list != nullptr);
  QVERIFY(list->state().multiLine);
  BrowseTo(folder_->Text());

  const std::map<std::string, QString> shown = {
      {"a.txt", "a.txt"}, {"b.txt", "b.txt"}, {"\xCF\xF0\xE8\xE2\xE5\xF2.txt", "Привет.txt"}};
  QStringList expected;
  // Follows the memo's own order, so this test does not depend on sorting. at() throws for a line
  // that is not one of the three files.
  for (const std::string& line : Lines(form_->mmFiles)) expected << shown.at(line);
  QCOMPARE(expected.size(), 3);
  QCOMPARE(TextLines(list), expected);
  QAccessibleTextInterface* text = list->textInterface();
  // An end of -1 means up to the end of the text. Breaks stand between lines and not after the
  // last: 5 + 1 + 5 + 1 + 10 makes 22 characters.
  QCOMPARE(text->text(0, -1), expected.join(u'\n'));
  QCOMPARE(text->characterCount(), expected.join(u'\n').size());
  QCOMPARE(text->cursorPosition(), 0);
  // Each line's characters lie inside the list, one after another.
  const QRect memo = list->rect();
  for (int offset = 0; offset < text->characterCount(); ++offset) {
    const QRect character = text->characterRect(offset);
    QVERIFY2(memo.contains(character), qPrintable(QString::number(offset)));
    // The middle of each character's box must lead back to the same offset, line breaks included,
    // so the two directions of the mapping agree.
    QCOMPARE(text->offsetAtPoint(character.center()), offset);
  }
  QCOMPARE(Accessible(QAccessible::EditableText, "Folder containing the files :")
               ->text(QAccessible::Value),
           QString::fromStdString(folder_->Text()));
}

// Keys move the caret as in the system's read-only edit, its place kept in
// sight. (The events that say so are checked over the accessibility bus.)
void MainWindowTest::accessibleListCaretFollowsTheKeys_data() {
  QTest::addColumn<QString>("keys");  // as a key sequence: at most four
  QTest::addColumn<int>("line");      // -1: a page below the first line
  QTest::addColumn<int>("column");
  // Lines "report 0.txt" to "report 39.txt"; words "report ", "0.", "txt".
  QTest::newRow("Down") << "Down" << 1 << 0;
  QTest::newRow("Down Down Up") << "Down, Down, Up" << 1 << 0;
  QTest::newRow("Up at the top") << "Up" << 0 << 0;
  // "report 39.txt" has 13 characters, so column 13 is the very end. The lines numbered 0 to 9
  // have 12.
  QTest::newRow("Ctrl+End") << "Ctrl+End" << 39 << 13;
  QTest::newRow("Ctrl+End Down") << "Ctrl+End, Down" << 39 << 13;
  QTest::newRow("Ctrl+End Ctrl+Home") << "Ctrl+End, Ctrl+Home" << 0 << 0;
  QTest::newRow("End") << "End" << 0 << 12;
  // Down keeps column 12, which is also the end of "report 1.txt".
  QTest::newRow("End Down keeps the column") << "End, Down" << 1 << 12;
  QTest::newRow("End Home") << "End, Home" << 0 << 0;
  QTest::newRow("Right Right") << "Right, Right" << 0 << 2;
  QTest::newRow("Left at the start") << "Left" << 0 << 0;
  QTest::newRow("Left into the line above") << "Down, Left" << 0 << 12;
  QTest::newRow("Right into the line below") << "End, Right" << 1 << 0;
  QTest::newRow("Ctrl+Right") << "Ctrl+Right" << 0 << 7;
  // The word "report " takes its space with it and ends at 7, and "0." ends at 9, where "txt"
  // begins.
  QTest::newRow("Ctrl+Right twice") << "Ctrl+Right, Ctrl+Right" << 0 << 9;
  QTest::newRow("Ctrl+Left") << "End, Ctrl+Left" << 0 << 9;
  // Going back over a line's start stops at the end of the line above, column 12, and not at the
  // last word of that line.
  QTest::newRow("Ctrl+Left into the line above") << "Down, Ctrl+Left" << 0 << 12;
  // How far a page goes depends on the height of a line, so no line number is given.
  QTest::newRow("Page Down") << "PgDown" << -1 << 0;
}

void MainWindowTest::accessibleListCaretFollowsTheKeys() {
  QFETCH(QString, keys);
  QFETCH(int, line);
  QFETCH(int, column);
  QAccessible::setActive(true);
  Show();
  conversion::EntryList lines;
  for (int i = 0; i < 40; ++i) lines.Add("report " + std::to_string(i) + ".txt");
  form_->mmFiles.SetLines(lines);
  form_->mmFiles.SetFocus();
  QAccessibleInterface* list =
      Accessible(QAccessible::EditableText, "Files found in this folder :");
  QAccessibleTextInterface* text = list->textInterface();
  PressKeys(Widget("mmFiles"), keys);

  int start = 0, end = 0;
  const int caret = text->cursorPosition();
  const QString at_caret = text->textAtOffset(caret, QAccessible::LineBoundary, &start, &end);
  // The caret is an offset into the whole text; less the start of its line, it gives the column.
  QCOMPARE(caret - start, column);
  if (line < 0) {  // a page down: past the first line
    QVERIFY(at_caret != "report 0.txt\n");
  } else {
    QCOMPARE(at_caret.trimmed(), QString("report %1.txt").arg(line));
  }
  QCOMPARE(text->selectionCount(), 0);
  QVERIFY(list->rect().contains(text->characterRect(caret)));  // the caret is in sight
}

// What the user selects, by keys or the mouse, is what Ctrl+C and Ctrl+Insert
// put on the clipboard, as shown, one line an entry; nothing selected leaves
// the clipboard as it was. A screen reader's selection is the same text.
void MainWindowTest::listSelectsAndCopies_data() {
  QTest::addColumn<QStringList>("steps");  // key sequences, or mouse steps at text offsets
  QTest::addColumn<QString>("copied");
  // The lines read "a.txt", "Привет мир.txt" and "c.txt".
  const QString all = "a.txt\nПривет мир.txt\nc.txt";
  QTest::newRow("Ctrl+A Ctrl+C") << QStringList{"Ctrl+A, Ctrl+C"} << all;
  // Down ends at the start of the next line, so the break is part of the selection and of the
  // copy.
  QTest::newRow("Shift+Down Ctrl+Insert") << QStringList{"Shift+Down, Ctrl+Ins"} << "a.txt\n";
  QTest::newRow("Shift+End") << QStringList{"Down, Shift+End, Ctrl+C"} << "Привет мир.txt";
  QTest::newRow("Shift+Ctrl+Right")
      << QStringList{"Down, Ctrl+Right, Shift+Ctrl+Right, Ctrl+C"} << "мир.";
  QTest::newRow("Shift+Ctrl+Home from the end")
      << QStringList{"Ctrl+End, Shift+Ctrl+Home, Ctrl+C"} << all;
  QTest::newRow("Shift+Ctrl+End Shift+Left")
      << QStringList{"Shift+Ctrl+End, Shift+Left, Ctrl+C"} << "a.txt\nПривет мир.txt\nc.tx";
  // From the second line a page down reaches the last line and stays in column 0, so nothing of
  // "c.txt" is taken.
  QTest::newRow("Shift+Page Down")
      << QStringList{"Down, Shift+PgDown, Ctrl+C"} << "Привет мир.txt\n";
  QTest::newRow("Shift+Home") << QStringList{"End, Shift+Home, Ctrl+C"} << "a.txt";
  QTest::newRow("nothing selected") << QStringList{"Ctrl+C"} << "before";
  // The second Down has no Shift, so the selection is gone by the time of the copy, and the
  // clipboard keeps its old text.
  QTest::newRow("an arrow ends the selection")
      << QStringList{"Shift+Down, Down, Ctrl+C"} << "before";
  QTest::newRow("click, Shift+click")
      << QStringList{"click 6", "shift-click 12", "Ctrl+C"} << "Привет";
  QTest::newRow("drag") << QStringList{"drag 0 8", "Ctrl+C"} << "a.txt\nПр";
  // Dragged from 20 back to 17, the selection ends before the anchor and still copies its text in
  // reading order.
  QTest::newRow("drag upwards") << QStringList{"drag 20 17", "Ctrl+C"} << "txt";
  QTest::newRow("double click") << QStringList{"double-click 14", "Ctrl+C"} << "мир.";
}

void MainWindowTest::listSelectsAndCopies() {
  QFETCH(QStringList, steps);
  QFETCH(QString, copied);
  QAccessible::setActive(true);
  Show();
  form_->mmFiles.SetLines({"a.txt", "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0.txt", "c.txt"});
  form_->mmFiles.SetFocus();
  // A known text, so that a copy that must not happen can be told from one that does.
  QApplication::clipboard()->setText("before");
  QWidget* memo = Widget("mmFiles");
  QWidget* viewport = qobject_cast<QAbstractScrollArea*>(memo)->viewport();
  QAccessibleTextInterface* text =
      Accessible(QAccessible::EditableText, "Files found in this folder :")->textInterface();
  // Just inside the character at offset, where a click puts the caret before it.
  const auto at = [&](int offset) {
    const QRect character = text->characterRect(offset);
    // Accessible boxes are in screen coordinates, while the mouse calls below want a place within
    // the viewport, the part of a scroll area that gets the mouse.
    return viewport->mapFromGlobal(QPoint(character.left() + 1, character.center().y()));
  };
  for (const QString& step : steps) {
    // A mouse step is told by its first word, with offsets after it. Anything else is a key
    // sequence and is passed on whole.
    const QStringList words = step.split(u' ');
    if (words[0] == "click" || words[0] == "shift-click") {
      QTest::mouseClick(viewport, Qt::LeftButton,
                        words[0] == "click" ? Qt::NoModifier : Qt::ShiftModifier,
                        at(words[1].toInt()));
    } else if (words[0] == "drag") {
      // Worked out before the button goes down, while the list is as the offsets assume.
      const QPoint to = at(words[2].toInt());
      QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at(words[1].toInt()));
      QTest::mouseMove(viewport, to);
      QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    } else if (words[0] == "double-click") {
      QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at(words[1].toInt()));
    } else {
      PressKeys(memo, step);
    }
  }

  QCOMPARE(QApplication::clipboard()->text(), copied);
  // Rows that expect the old clipboard text have nothing selected, so there is no range to
  // compare.
  if (copied != "before") {
    QCOMPARE(text->selectionCount(), 1);
    int start = 0, end = 0;
    text->selection(0, &start, &end);
    QCOMPARE(text->text(start, end), copied);
  }
}

// The context menu holds Copy and Select All, each enabled as in the system's
// edit: Copy while something is selected, Select All unless all is.
void MainWindowTest::listContextMenu_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("right button") << "mouse";
  QTest::newRow("context-menu key") << "menu key";
  QTest::newRow("Shift+F10") << "Shift+F10";
}

void MainWindowTest::listContextMenu() {
  QFETCH(QString, how);
  Show();
  form_->mmFiles.SetLines({"a.txt", "b.txt"});
  form_->mmFiles.SetFocus();
  QApplication::clipboard()->setText("before");
  auto* memo = qobject_cast<QAbstractScrollArea*>(Widget("mmFiles"));
  const auto open_menu = [&] {
    const QPoint inside = memo->viewport()->rect().center();
    // Sent as a true key press, so the list itself has to turn it into a menu. The other two ways
    // hand it the event that the system would send.
    if (how == "Shift+F10") {
      QTest::keyClick(memo, Qt::Key_F10, Qt::ShiftModifier);
      return;
    }
    QContextMenuEvent event(how == "mouse" ? QContextMenuEvent::Mouse : QContextMenuEvent::Keyboard,
                            inside, memo->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(memo->viewport(), &event);
  };
  // Opens the menu, notes which commands it offers, and picks one by its key.
  const auto choose = [&](Qt::Key key) {
    QStringList offered;
    // The timer runs before the menu opens, because open_menu() is relied on not to return until
    // the menu is closed. The handler therefore does its work inside that call, and offered is
    // filled by the time it is returned.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // No menu is up yet; the next tick, 10 ms later, looks again.
      if (menu == nullptr) return;
      // Stopped before the key press, which handles events of its own and could otherwise let
      // another tick in.
      poll.stop();
      for (QAction* action : menu->actions()) {
        offered << action->text() + (action->isEnabled() ? "" : " (disabled)");
      }
      QTest::keyClick(menu, key);
    });
    poll.start(10);
    open_menu();
    return offered;
  };

  // The order of these two matters. With nothing selected Copy is disabled, and picking Select All
  // leaves everything selected, which is the state the next menu is opened in.
  QCOMPARE(choose(Qt::Key_A), (QStringList{"&Copy (disabled)", "Select &All"}));
  QCOMPARE(choose(Qt::Key_C), (QStringList{"&Copy", "Select &All (disabled)"}));
  QCOMPARE(QApplication::clipboard()->text(), "a.txt\nb.txt");
}

// A line wider than the list shows a scroll bar under it, and the list
// scrolls sideways to keep the caret in sight, as the system's edit does.
void MainWindowTest::listScrollsSidewaysWithTheCaret() {
  QAccessible::setActive(true);
  Show();
  auto* memo = qobject_cast<QAbstractScrollArea*>(Widget("mmFiles"));
  form_->mmFiles.SetLines({"a.txt", "b.txt"});
  // Lets the list be laid out first, since the scroll bar is shown or hidden as part of that.
  QCoreApplication::processEvents();
  QVERIFY(!memo->horizontalScrollBar()->isVisible());

  const std::string long_name(40, 'x');
  // 40 + 1 + 40 + 4 makes a line of 85 characters in two words, the second beginning at column 41.
  form_->mmFiles.SetLines({"a.txt", long_name + " " + long_name + ".txt"});
  form_->mmFiles.SetFocus();
  QTRY_VERIFY(memo->horizontalScrollBar()->isVisible());  // shown once the list is laid out
  QAccessibleInterface* list =
      Accessible(QAccessible::EditableText, "Files found in this folder :");
  QAccessibleTextInterface* text = list->textInterface();
  // Taken in screen coordinates, as characterRect() gives them, so that the two can be compared.
  const QRect shown = QRect(memo->viewport()->mapToGlobal(QPoint(0, 0)), memo->viewport()->size());
  PressKeys(memo, "Down, End");
  QVERIFY(memo->horizontalScrollBar()->value() > 0);
  QVERIFY(shown.contains(text->characterRect(text->cursorPosition())));
  // From column 85, 80 back is column 5, which must have gone out of sight if the list really
  // scrolled.
  QVERIFY(!shown.contains(text->characterRect(text->cursorPosition() - 80)));  // the line's start
  PressKeys(memo, "Home");
  QCOMPARE(memo->horizontalScrollBar()->value(), 0);
  // Column 41 fits in the list without scrolling, so the bar must stay at 0: the list moves only
  // when the caret would be out of sight.
  PressKeys(memo, "Ctrl+Right");  // to the second word, within sight
  QCOMPARE(memo->horizontalScrollBar()->value(), 0);
  QVERIFY(shown.contains(text->characterRect(text->cursorPosition())));
}

void MainWindowTest::accessibleListAndBarFollowARun() {
  for (const char* name : {"\x8F\xA0.txt", "\x80.txt", "\x81.txt", "\x82.txt"}) {
    folder_->AddFile(name);
  }
  QAccessible::setActive(true);
  Show();
  QAccessibleInterface* list =
      Accessible(QAccessible::EditableText, "Files found in this folder :");
  QAccessibleInterface* bar = Accessible(QAccessible::ProgressBar, "Progress");
  QVERIFY(list != nullptr && bar != nullptr);
  QVERIFY(bar->valueInterface() != nullptr);
  QCOMPARE(bar->valueInterface()->currentValue().toInt(), 0);
  BrowseTo(folder_->Text());
  QVERIFY(TextLines(list).contains(QString::fromUtf8("Џ\u00A0.txt")));

  std::optional<std::pair<int, int>> bar_at_first_entry;
  // Reads the bar through its accessible value during the run, where
  // convertRenamesAndRefreshesTheList() asks the form.
  AtFirstEvents([&] {
    bar_at_first_entry.emplace(bar->valueInterface()->currentValue().toInt(),
                               bar->valueInterface()->maximumValue().toInt());
  });
  form_->btnConvert.Click();

  QCOMPARE(bar_at_first_entry, std::make_optional(std::pair{1, 4}));
  QCOMPARE(bar->valueInterface()->currentValue().toInt(), 0);
  // The list object fetched before the run must give the new names. "Па.txt" comes last now that
  // it sorts as П.
  QCOMPARE(TextLines(list), (QStringList{"А.txt", "Б.txt", "В.txt", "Па.txt"}));
}

void MainWindowTest::accessibleListReadsAnyLineOfALongList() {
  QAccessible::setActive(true);
  Show();
  QAccessibleInterface* list =
      Accessible(QAccessible::EditableText, "Files found in this folder :");
  QVERIFY(list != nullptr);
  conversion::EntryList lines;
  for (int i = 0; i < 1'000'000; ++i) lines.Add("file" + std::to_string(i));
  form_->mmFiles.SetLines(lines);

  QAccessibleTextInterface* text = list->textInterface();
  // The lines are text and not objects, so a million of them add nothing to the tree that a screen
  // reader walks.
  QCOMPARE(list->childCount(), 0);
  int start = 0, end = 0;
  QCOMPARE(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end), "file0\n");
  const QString last =
      text->textAtOffset(text->characterCount(), QAccessible::LineBoundary, &start, &end);
  QCOMPARE(last, "file999999");
  QCOMPARE(end, text->characterCount());
  // The start is read as the offset to look before, and is then overwritten with where the line
  // found begins.
  QCOMPARE(text->textBeforeOffset(start, QAccessible::LineBoundary, &start, &end), "file999998\n");
  QVERIFY(text->characterRect(end).isEmpty());  // far below the lines in sight

  form_->mmFiles.SetLines({"only"});
  // The object fetched for the long list must follow the change to a shorter one and not answer
  // from the old lines.
  QCOMPARE(text->characterCount(), 4);
  QCOMPARE(TextLines(list), QStringList{"only"});
}

// Words, characters and sentences of a path, found without Qt's boundary
// finder, which never returns on a text starting with '/'.
void MainWindowTest::accessibleFolderFieldTextPieces_data() {
  QTest::addColumn<int>("offset");
  QTest::addColumn<int>("boundary");
  QTest::addColumn<int>("direction");  // -1 before, 0 at, 1 after
  QTest::addColumn<QString>("piece");
  QTest::addColumn<int>("start");
  const int word = QAccessible::WordBoundary;
  const int character = QAccessible::CharBoundary;
  // The text is "/tmp/Ёж x/", 10 characters long. A word takes the separators after it, so the
  // words are "/" at 0, "tmp/" at 1, "Ёж " at 5 and "x/" at 8.
  QTest::newRow("word at 0") << 0 << word << 0 << "/" << 0;
  QTest::newRow("word at 2") << 2 << word << 0 << "tmp/" << 1;
  QTest::newRow("word after 0") << 0 << word << 1 << "tmp/" << 1;
  QTest::newRow("word before 5") << 5 << word << -1 << "tmp/" << 1;
  // Where there is no piece the answer is empty, placed at the end of the text, or at 0 when asked
  // for what comes before the start.
  QTest::newRow("word at the end") << 10 << word << 0 << "" << 10;
  QTest::newRow("word after the last") << 8 << word << 1 << "" << 10;
  QTest::newRow("word before 0") << 0 << word << -1 << "" << 0;
  // An offset past the end counts as the end: 99 is taken as 10.
  QTest::newRow("word past the end") << 99 << word << 0 << "" << 10;
  QTest::newRow("word of Cyrillic") << 6 << word << 0 << "Ёж " << 5;
  QTest::newRow("character at 0") << 0 << character << 0 << "/" << 0;
  QTest::newRow("character after 0") << 0 << character << 1 << "t" << 1;
  QTest::newRow("character before 0") << 0 << character << -1 << "" << 0;
  QTest::newRow("sentence") << 3 << int(QAccessible::SentenceBoundary) << 0 << "/tmp/Ёж x/" << 0;
  QTest::newRow("line") << 0 << int(QAccessible::LineBoundary) << 0 << "/tmp/Ёж x/" << 0;
  QTest::newRow("line after") << 0 << int(QAccessible::LineBoundary) << 1 << "" << 10;
}

void MainWindowTest::accessibleFolderFieldTextPieces() {
  QFETCH(int, offset);
  QFETCH(int, boundary);
  QFETCH(int, direction);
  QFETCH(QString, piece);
  QFETCH(int, start);
  QAccessible::setActive(true);
  Show();
  // Set directly, so the path need not exist on disk.
  form_->edtFolder.SetText("/tmp/Ёж x/");
  QAccessibleTextInterface* text =
      Accessible(QAccessible::EditableText, "Folder containing the files :")->textInterface();
  QVERIFY(text != nullptr);
  const auto type = static_cast<QAccessible::TextBoundaryType>(boundary);
  // Neither -1 is a valid result, so a call that leaves its outputs unset fails even when the
  // piece itself is empty.
  int found_start = -1, found_end = -1;
  const QString found =
      direction < 0   ? text->textBeforeOffset(offset, type, &found_start, &found_end)
      : direction > 0 ? text->textAfterOffset(offset, type, &found_start, &found_end)
                      : text->textAtOffset(offset, type, &found_start, &found_end);
  QCOMPARE(found, piece);
  QCOMPARE(found_start, start);
  // For an empty piece this asks that start and end be the same.
  QCOMPARE(found_end, start + piece.size());
}

// Provides main() with a QApplication, then runs the slots. The class is declared in a .cpp file,
// so the code that Qt's moc makes for it has to be included after it.
QTEST_MAIN(MainWindowTest)
#include "MainUTest.moc"
