// The Linux folder picker, driven by its keys through the main window's Browse
// under Qt's offscreen platform, over real folders with legacy and UTF-8 names.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "Dialogs.h"
#include "FolderPicker.h"
#include "LegacyLetterRule.h"
#include "MainU.h"
#include "NativeDialogs.h"
#include "PosixFileSystem.h"
#include "ScopedVariable.h"
#include "ShownText.h"
#include "SystemFileSystem.h"
#include "TempFolder.h"

using testing_support::ScopedVariable;
using testing_support::TempFolder;
using Strings = std::vector<std::string>;

namespace {

const testing_support::LegacyLetterRule legacy_letter_rule;

// The system's own picker; the message box and the sound only recorded.
class NativePickerOnly final : public widgets::SystemDialogs {
 public:
  int MessageBox(const widgets::TForm*, const std::string&, const std::string&, unsigned) override {
    return widgets::kIdOk;
  }
  std::optional<std::string> BrowseForFolder(const std::string& title,
                                             const std::string& start_folder) override {
    return widgets::NativeDialogs().BrowseForFolder(title, start_folder);
  }
  void MessageBeep(unsigned type) override { beeps.push_back(type); }

  std::vector<unsigned> beeps;
};

QTreeWidget* TreeOf(QWidget* picker) { return picker->findChild<QTreeWidget*>("folderTree"); }
QLineEdit* PathLineOf(QWidget* picker) { return picker->findChild<QLineEdit*>("folderPath"); }

std::string PathOf(const QTreeWidgetItem* item) {
  return item != nullptr ? item->data(0, Qt::UserRole).toByteArray().toStdString() : "";
}

QStringList ShownChildren(const QTreeWidgetItem* item) {
  QStringList shown;
  for (int i = 0; i < item->childCount(); ++i) shown << item->child(i)->text(0);
  return shown;
}

// Everything under path, recursively: what a session may have written there.
std::vector<std::string> Contents(const std::string& path) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
    found.push_back(entry.path().string());
  }
  return found;
}

// A folder's path without its trailing separator.
std::string Bare(const TempFolder& folder) {
  std::string path = folder.Text();
  path.pop_back();
  return path;
}

void Type(QWidget* target, const QString& text) {
  for (const QChar character : text) {
    QTest::sendKeyEvent(QTest::KeyAction::Click, target, Qt::Key_unknown, character,
                        Qt::NoModifier);
  }
}

}  // namespace

class FolderPickerTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void opensAtTheFolderWithLegacyNamesShownAndHiddenLeftOut();
  void legacyFolderChosenInTheTreeListsAndConverts();
  void folderWithoutFoldersStaysClosed();
  void pathLineTabbedToIsSelectedOnceFocused();
  void typedPaths_data();
  void typedPaths();
  void legacyFolderTypedByItsShownNameListsAndConverts();
  void unknownTypedFolderKeepsThePickerOpen();
  void tabWalksTreeLineOkAndCancel();
  void slashOrTildeInTheTreeStartsThePath_data();
  void slashOrTildeInTheTreeStartsThePath();
  void hiddenFolderTextOpensAtIt_data();
  void hiddenFolderTextOpensAtIt();
  void longPathMessageKeepsTheDialogOnScreen_data();
  void longPathMessageKeepsTheDialogOnScreen();
  void legacyNamesAreItalicWithTheirBytes_data();
  void legacyNamesAreItalicWithTheirBytes();
  void emptyFolderTextOpensAtHomeAndASessionWritesNothing();
  void messageBoxCopiesAllItsTextWithCtrlC();

 private:
  // Clicks Browse with the folder text set to start, runs steps on the picker
  // once it is open, and closes it should the steps have left it open.
  void Browse(const std::string& start, std::function<void(widgets::FolderPicker*)> steps);

  NativePickerOnly dialogs_;
  std::optional<platform::PosixFileSystem> files_;
  std::unique_ptr<TfmMain> form_;
  std::optional<TempFolder> folder_;
};

void FolderPickerTest::init() {
  widgets::ReplaceDialogs(&dialogs_);
  widgets::Application->Initialize();
  widgets::UseFolders(platform::SystemFolders());
  widgets::UseNameRule(platform::SystemNameRule());
  folder_.emplace();
  // Legacy and UTF-8 names side by side, a hidden folder and a file.
  for (const char* name : {"Архив/\x8F\xA0", "special", "日本", "ёж", "\xB8\xE6", ".hidden"}) {
    std::filesystem::create_directories(folder_->Path(name));
  }
  std::ofstream(folder_->Path("Архив/\x8F\xA0/\x80.txt")).put('x');
  std::ofstream(folder_->Path("special/in special")).put('x');
  std::ofstream(folder_->Path("ёж/utf8")).put('x');
  std::ofstream(folder_->Path("\xB8\xE6/legacy")).put('x');
  folder_->AddFile("a file");
  files_.emplace();
  form_ = std::make_unique<TfmMain>(*files_, legacy_letter_rule);
  form_->Show();
}

void FolderPickerTest::cleanup() {
  form_.reset();
  files_.reset();
  folder_.reset();
  widgets::ReplaceDialogs(nullptr);
}

void FolderPickerTest::Browse(const std::string& start,
                              std::function<void(widgets::FolderPicker*)> steps) {
  form_->edtFolder.SetText(start);
  bool stepped = false;
  QTimer::singleShot(0, [&] {
    auto* picker = dynamic_cast<widgets::FolderPicker*>(QApplication::activeModalWidget());
    stepped = true;
    if (picker == nullptr) return;
    QApplication::setActiveWindow(picker);
    if (QTest::qWaitForWindowActive(picker)) steps(picker);
    if (picker->isVisible()) picker->reject();
  });
  form_->btnBrowse.Click();
  QVERIFY2(stepped, "the picker never opened");
  // No window manager gives the focus back to the main window; a desktop does.
  QWidget* main_window = QApplication::topLevelWidgets().constFirst();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == "fmMain") main_window = window;
  }
  QApplication::setActiveWindow(main_window);
  QVERIFY(QTest::qWaitForWindowActive(main_window));
}

void FolderPickerTest::opensAtTheFolderWithLegacyNamesShownAndHiddenLeftOut() {
  Browse(folder_->Text() + "Архив/", [&](widgets::FolderPicker* picker) {
    QCOMPARE(picker->windowTitle(), "Select folder :");
    QTreeWidgetItem* current = TreeOf(picker)->currentItem();
    QCOMPARE(PathOf(current), folder_->Path("Архив"));  // without the trailing '/'
    QCOMPARE(PathLineOf(picker)->text(), QString::fromStdString(folder_->Path("Архив")));
    // Opened down to it; folders only, shown as the window shows names, the
    // hidden one left out. The raw Windows-1251 "ёж" reads like its UTF-8
    // sibling, and both are there.
    QTreeWidgetItem* parent = current->parent();
    QVERIFY(parent->isExpanded());
    QCOMPARE(ShownChildren(parent), (QStringList{"special", "Архив", "ёж", "ёж", "日本"}));
    QCOMPARE(PathOf(parent->child(2)), folder_->Path("\xB8\xE6"));
    QTest::keyClick(TreeOf(picker), Qt::Key_Right);  // opens Архив
    QCOMPARE(ShownChildren(current), QStringList{"Па"});  // as the words it may be
  });
}

void FolderPickerTest::legacyFolderChosenInTheTreeListsAndConverts() {
  Browse(folder_->Text() + "Архив/", [&](widgets::FolderPicker* picker) {
    QTreeWidget* tree = TreeOf(picker);
    QVERIFY(tree->hasFocus());
    QTest::keyClick(tree, Qt::Key_Right);
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(PathOf(tree->currentItem()), folder_->Path("Архив/\x8F\xA0"));
    QTest::keyClick(tree, Qt::Key_Return);
  });
  QCOMPARE(form_->edtFolder.Text(), folder_->Path("Архив/\x8F\xA0/"));
  QCOMPARE(form_->mmFiles.LineCount(), 1);
  QCOMPARE(form_->mmFiles.Line(0), "\x80.txt");
  QVERIFY(form_->btnConvert.Focused());

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCOMPARE(form_->mmFiles.Line(0), "А.txt");
  QVERIFY(std::filesystem::exists(folder_->Path("Архив/\x8F\xA0/А.txt")));
  QCOMPARE(dialogs_.beeps.size(), 1u);
}

// Right on a folder found to hold no folders leaves it closed, never "open"
// and empty, so that Left goes on to its parent.
void FolderPickerTest::folderWithoutFoldersStaysClosed() {
  Browse(folder_->Text() + "special/", [&](widgets::FolderPicker* picker) {
    QTreeWidget* tree = TreeOf(picker);
    QTreeWidgetItem* special = tree->currentItem();
    QCOMPARE(PathOf(special), folder_->Path("special"));
    QTest::keyClick(tree, Qt::Key_Right);
    QCOMPARE(tree->currentItem(), special);
    QVERIFY(!special->isExpanded());
    QCOMPARE(special->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    QTest::keyClick(tree, Qt::Key_Left);
    QCOMPARE(PathOf(tree->currentItem()), Bare(*folder_));
  });
}

// Tabbed to, the path line takes the focus first and selects its text after,
// so that a screen reader hears the line's label before its selected text.
void FolderPickerTest::pathLineTabbedToIsSelectedOnceFocused() {
  Browse(folder_->Text(), [&](widgets::FolderPicker* picker) {
    QLineEdit* line = PathLineOf(picker);
    QTest::keyClick(TreeOf(picker), Qt::Key_Tab);
    QVERIFY(line->hasFocus());
    QVERIFY(!line->hasSelectedText());
    QTRY_COMPARE(line->selectedText(), line->text());
    QVERIFY(!line->text().isEmpty());
  });
}

void FolderPickerTest::typedPaths_data() {
  QTest::addColumn<QString>("typed");      // from the folder the picker opened at
  QTest::addColumn<QByteArray>("chosen");  // in the test's folder
  QTest::newRow("a legacy folder by its shown name")
      << "Архив/Џ\u00A0" << QByteArray("Архив/\x8F\xA0");
  QTest::newRow("a full path, no trailing separator") << "FULL/special" << QByteArray("special");
  QTest::newRow("a full path through a legacy folder")
      << "FULL/Архив/Џ\u00A0/" << QByteArray("Архив/\x8F\xA0");
  QTest::newRow("a name outside Windows-1251") << "日本" << QByteArray("日本");
  QTest::newRow("the exact bytes before a name that reads alike") << "ёж" << QByteArray("ёж");
  QTest::newRow("back up a level") << "Архив/../special" << QByteArray("special");
  // 0xA0, a DOS "а", reads as a no-break space, and is typed as a space.
  QTest::newRow("a no-break space typed as a space") << "Архив/Џ " << QByteArray("Архив/\x8F\xA0");
}

void FolderPickerTest::typedPaths() {
  QFETCH(QString, typed);
  QFETCH(QByteArray, chosen);
  typed.replace("FULL", QString::fromStdString(Bare(*folder_)));
  Browse(folder_->Text(), [&](widgets::FolderPicker* picker) {
    QLineEdit* line = PathLineOf(picker);
    QTest::keyClick(TreeOf(picker), Qt::Key_Tab);
    QVERIFY(line->hasFocus());
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    Type(line, typed);
    QTest::keyClick(line, Qt::Key_Return);
  });
  QCOMPARE(form_->edtFolder.Text(), folder_->Path(chosen.toStdString()) + "/");
}

void FolderPickerTest::legacyFolderTypedByItsShownNameListsAndConverts() {
  Browse("", [&](widgets::FolderPicker* picker) {
    QLineEdit* line = PathLineOf(picker);
    line->setFocus();
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    Type(line, QString::fromStdString(folder_->Path("Архив/")) + "Џ\u00A0");
    QTest::keyClick(line, Qt::Key_Return);
  });
  QCOMPARE(form_->edtFolder.Text(), folder_->Path("Архив/\x8F\xA0/"));
  QCOMPARE(form_->mmFiles.LineCount(), 1);
  QCOMPARE(form_->mmFiles.Line(0), "\x80.txt");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCOMPARE(form_->mmFiles.Line(0), "А.txt");
  QVERIFY(std::filesystem::exists(folder_->Path("Архив/\x8F\xA0/А.txt")));
}

void FolderPickerTest::unknownTypedFolderKeepsThePickerOpen() {
  Browse(folder_->Text(), [&](widgets::FolderPicker* picker) {
    QLineEdit* line = PathLineOf(picker);
    line->setFocus();
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    Type(line, "no such folder");
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(picker->isVisible());
    QVERIFY(picker->findChild<QLabel*>("folderMessage")->isVisible());
    QTest::keyClick(line, Qt::Key_Escape);
    QVERIFY(!picker->isVisible());
  });
  // Cancelled: the folder text still names a folder, and stays.
  QCOMPARE(form_->edtFolder.Text(), folder_->Text());
  QVERIFY(form_->btnConvert.Focused());
}

void FolderPickerTest::tabWalksTreeLineOkAndCancel() {
  Browse(folder_->Text(), [&](widgets::FolderPicker* picker) {
    QStringList walked;
    for (int i = 0; i < 5; ++i) {
      QWidget* focused = QApplication::focusWidget();
      auto* button = qobject_cast<QPushButton*>(focused);
      walked << (button != nullptr ? button->text().remove('&') : focused->objectName());
      QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(walked, (QStringList{"folderTree", "folderPath", "OK", "Cancel", "folderTree"}));
    // Type-ahead in the tree: the first letters of a shown name select it.
    TreeOf(picker)->setFocus();
    QTest::keyClick(TreeOf(picker), Qt::Key_Right);
    Type(TreeOf(picker), "Арх");
    QCOMPARE(PathOf(TreeOf(picker)->currentItem()), folder_->Path("Архив"));
    QTest::keyClick(TreeOf(picker), Qt::Key_Escape);
  });
  QCOMPARE(form_->edtFolder.Text(), folder_->Text());
}

void FolderPickerTest::slashOrTildeInTheTreeStartsThePath_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("character");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("rest");       // typed after it; FULL: the test's folder
  QTest::addColumn<QByteArray>("chosen");  // in the test's folder
  QTest::newRow("/") << int(Qt::Key_Slash) << "/" << int(Qt::NoModifier) << "FULL/Архив/Џ "
                     << QByteArray("Архив/\x8F\xA0");
  QTest::newRow("/ on the keypad") << int(Qt::Key_Slash) << "/" << int(Qt::KeypadModifier)
                                   << "FULL/special" << QByteArray("special");
  // The home folder is the test's folder here.
  QTest::newRow("~") << int(Qt::Key_AsciiTilde) << "~" << int(Qt::ShiftModifier) << "/ёж"
                     << QByteArray("ёж");
}

void FolderPickerTest::slashOrTildeInTheTreeStartsThePath() {
  QFETCH(int, key);
  QFETCH(QString, character);
  QFETCH(int, modifiers);
  QFETCH(QString, rest);
  QFETCH(QByteArray, chosen);
  // Typed from the test's folder: what follows the first '/' of its path.
  rest.replace("FULL/", QString::fromStdString(Bare(*folder_)).mid(1) + "/");
  const ScopedVariable home("HOME", Bare(*folder_));
  Browse(folder_->Text() + "Архив", [&](widgets::FolderPicker* picker) {
    QTreeWidget* tree = TreeOf(picker);
    QLineEdit* line = PathLineOf(picker);
    QVERIFY(tree->hasFocus());
    QTest::sendKeyEvent(QTest::KeyAction::Click, tree, Qt::Key(key), character,
                        Qt::KeyboardModifiers(modifiers));
    QVERIFY(line->hasFocus());
    QCOMPARE(line->text(), character);
    QCOMPARE(line->cursorPosition(), 1);
    QVERIFY(!line->hasSelectedText());
    QCOMPARE(PathOf(tree->currentItem()), folder_->Path("Архив"));  // no type-ahead
    Type(line, rest);
    QTest::keyClick(line, Qt::Key_Return);
  });
  QCOMPARE(form_->edtFolder.Text(), folder_->Path(chosen.toStdString()) + "/");
}

void FolderPickerTest::hiddenFolderTextOpensAtIt_data() {
  QTest::addColumn<QByteArray>("folder");      // in the test's folder
  QTest::addColumn<QStringList>("beside_it");  // the folders shown beside it
  QTest::newRow("a hidden folder")
      << QByteArray(".hidden") << QStringList{".hidden", "special", "Архив", "ёж", "ёж", "日本"};
  QTest::newRow("a hidden folder in a hidden one")
      << QByteArray(".hidden/.inner") << QStringList{".inner", "shown"};
  QTest::newRow("a hidden folder in a legacy one")
      << QByteArray("\xB8\xE6/.legacy") << QStringList{".legacy"};
}

void FolderPickerTest::hiddenFolderTextOpensAtIt() {
  QFETCH(QByteArray, folder);
  QFETCH(QStringList, beside_it);
  // Hidden folders off the way stay out.
  for (const char* name :
       {".hidden/.inner", ".hidden/.other", ".hidden/shown", ".other", "\xB8\xE6/.legacy"}) {
    std::filesystem::create_directories(folder_->Path(name));
  }
  const std::string path = folder_->Path(folder.toStdString());
  Browse(path + "/", [&](widgets::FolderPicker* picker) {
    QTreeWidgetItem* current = TreeOf(picker)->currentItem();
    QCOMPARE(PathOf(current), path);
    QVERIFY(current->parent()->isExpanded());
    QCOMPARE(ShownChildren(current->parent()), beside_it);
    QCOMPARE(PathLineOf(picker)->text(), widgets::ShownText(path));
    QTest::keyClick(TreeOf(picker), Qt::Key_Return);
  });
  QCOMPARE(form_->edtFolder.Text(), path + "/");
}

void FolderPickerTest::longPathMessageKeepsTheDialogOnScreen_data() {
  QTest::addColumn<QString>("typed");
  QTest::newRow("one long name") << "/" + QString(600, u'a');
  QTest::newRow("many names") << QString("/abcdefghi").repeated(60);
  QTest::newRow("longer than a path can be") << QString("/abcdefghi").repeated(500);
  QTest::newRow("a relative name") << QString(600, u'Ж');
}

void FolderPickerTest::longPathMessageKeepsTheDialogOnScreen() {
  QFETCH(QString, typed);
  Browse(folder_->Text(), [&](widgets::FolderPicker* picker) {
    const QRect screen = picker->screen()->availableGeometry();
    const int width_before = picker->width();
    QLineEdit* line = PathLineOf(picker);
    line->setFocus();
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    line->insert(typed);
    QTest::keyClick(line, Qt::Key_Return);
    auto* message = picker->findChild<QLabel*>("folderMessage");
    QVERIFY(message->isVisible());
    QApplication::processEvents();  // the layout's answer to the message
    QCOMPARE(picker->width(), width_before);
    QVERIFY(picker->width() <= screen.width());
    QVERIFY(picker->height() <= screen.height());
    QVERIFY(message->text().startsWith("There is no such folder: "));
    QVERIFY(message->text().endsWith(typed.right(3)));
    QVERIFY(picker->rect().contains(QRect(message->mapTo(picker, QPoint()), message->size())));
    // The message wraps or is cut short: no line of it is wider than the label.
    const QRect needed = message->fontMetrics().boundingRect(
        QRect(0, 0, message->contentsRect().width(), 10000), Qt::TextWordWrap, message->text());
    QVERIFY2(needed.width() <= message->contentsRect().width(),
             qPrintable(QString::number(needed.width())));
    for (QPushButton* button : picker->findChildren<QPushButton*>()) {
      QVERIFY2(picker->rect().contains(QRect(button->mapTo(picker, QPoint()), button->size())),
               qPrintable(button->text()));
    }
  });
}

void FolderPickerTest::legacyNamesAreItalicWithTheirBytes_data() {
  QTest::addColumn<QByteArray>("folder");  // in the test's folder
  QTest::addColumn<QString>("shown");      // its text: empty for the bytes as read
  QTest::addColumn<QString>("about");      // its tooltip: empty for a UTF-8 name
  QTest::newRow("UTF-8, read alike by a legacy sibling") << QByteArray("ёж") << "ёж" << "";
  QTest::newRow("legacy, reads as a UTF-8 sibling, no words")
      << QByteArray("\xB8\xE6") << "" << "Legacy name (not UTF-8), bytes: B8 E6";
  QTest::newRow("legacy, may be a short word")
      << QByteArray("Архив/\x8F\xA0") << "Па" << "Legacy name (not UTF-8), bytes: 8F A0";
  QTest::newRow("legacy, a DOS word")
      << QByteArray("Архив/\x8F\xA8\xB1\xAC\xA0") << "Писма"
      << "Legacy name (not UTF-8), bytes: 8F A8 B1 AC A0";
  QTest::newRow("UTF-8 outside Windows-1251") << QByteArray("日本") << "日本" << "";
}

void FolderPickerTest::legacyNamesAreItalicWithTheirBytes() {
  QFETCH(QByteArray, folder);
  QFETCH(QString, shown);
  QFETCH(QString, about);
  const std::string path = folder_->Path(folder.toStdString());
  std::filesystem::create_directories(path);
  Browse(path, [&](widgets::FolderPicker* picker) {
    QTreeWidget* tree = TreeOf(picker);
    QTreeWidgetItem* item = tree->currentItem();
    QCOMPARE(PathOf(item), path);
    QCOMPARE(item->text(0), shown.isEmpty() ? widgets::ShownText(folder.toStdString().substr(folder.lastIndexOf('/') + 1)) : shown);
    QCOMPARE(item->font(0).italic(), !about.isEmpty());
    QCOMPARE(item->toolTip(0), about);
    // A screen reader hears its level and, for a legacy name, what the slant
    // shows; not its bytes, which are there on request.
    const QString description = item->data(0, Qt::AccessibleDescriptionRole).toString();
    QVERIFY2(description.startsWith("level "), qPrintable(description));
    QCOMPARE(description.endsWith(", legacy name"), !about.isEmpty());
    QVERIFY2(!description.contains("bytes"), qPrintable(description));
    // Hovered, it shows its tooltip.
    const QPoint centre = tree->visualItemRect(item).center();
    QHelpEvent hover(QEvent::ToolTip, centre, tree->viewport()->mapToGlobal(centre));
    QApplication::sendEvent(tree->viewport(), &hover);
    if (about.isEmpty()) {
      QVERIFY(!QToolTip::isVisible());
    } else {
      QTRY_VERIFY(QToolTip::isVisible());
      QCOMPARE(QToolTip::text(), about);
    }
    QToolTip::hideText();
  });
}

void FolderPickerTest::emptyFolderTextOpensAtHomeAndASessionWritesNothing() {
  TempFolder home;
  TempFolder config;
  std::filesystem::create_directory(home.Path("Документи"));
  {
    const ScopedVariable home_variable("HOME", Bare(home));
    const ScopedVariable config_variable("XDG_CONFIG_HOME", Bare(config));
    Browse("", [&](widgets::FolderPicker* picker) {
      QTreeWidget* tree = TreeOf(picker);
      QCOMPARE(PathOf(tree->currentItem()), Bare(home));
      QTest::keyClick(tree, Qt::Key_Right);
      QTest::keyClick(tree, Qt::Key_Down);
      QTest::keyClick(tree, Qt::Key_Return);
    });
  }
  QCOMPARE(form_->edtFolder.Text(), home.Path("Документи/"));
  QCOMPARE(Contents(Bare(home)), std::vector<std::string>{home.Path("Документи")});
  QCOMPARE(Contents(Bare(config)), std::vector<std::string>{});
}

// The system's message box, which shows a run's report: Ctrl+C copies all of
// it, its caption first, as Windows' own boxes do. Its text takes the focus
// after OK, with a caret a screen reader reads it by, line by line; a part of
// it selected is what Ctrl+C copies then.
void FolderPickerTest::messageBoxCopiesAllItsTextWithCtrlC() {
  QGuiApplication::clipboard()->clear();
  QString copied;
  QString line_copied;
  QTimer::singleShot(0, [&] {
    QMessageBox* box = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<QMessageBox*>(window); found && found->isVisible()) box = found;
    }
    QVERIFY(box != nullptr);
    box->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(box));
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    copied = QGuiApplication::clipboard()->text();
    QCOMPARE(QApplication::focusWidget(), box->button(QMessageBox::Ok));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* text = qobject_cast<QLabel*>(QApplication::focusWidget());
    QVERIFY(text != nullptr && text->text().startsWith("1 file"));
    QVERIFY(text->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    text->setSelection(text->text().indexOf("а.txt"), 11);  // as a drag of the mouse selects
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    line_copied = QGuiApplication::clipboard()->text();
    box->button(QMessageBox::Ok)->click();
  });
  widgets::NativeDialogs().MessageBox(nullptr, "1 file could not be renamed:\r\n\r\nа.txt: gone",
                                      "Zamblix", widgets::kMbOk | widgets::kMbIconInformation);
  QCOMPARE(copied, QStringLiteral("Zamblix\n\n1 file could not be renamed:\n\nа.txt: gone"));
  QCOMPARE(line_copied, QStringLiteral("а.txt: gone"));
}

QTEST_MAIN(FolderPickerTest)
#include "FolderPickerTest.moc"
