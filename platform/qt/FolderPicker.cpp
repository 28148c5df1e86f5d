// The folder tree, read a level at a time as it is opened, and the typed path.
#include "FolderPicker.h"

#include <pwd.h>
#include <unistd.h>

#include <QAccessible>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "Accessibility.h"
#include "CodePages.h"
#include "Folders.h"
#include "NativeDialogs.h"
#include "ShownText.h"

namespace widgets {

namespace {

constexpr int kPathRole = Qt::UserRole;        // the folder's path, as bytes
constexpr int kFilledRole = Qt::UserRole + 1;  // its subfolders have been read

const std::string kRoot = "/";

std::string PathOf(const QTreeWidgetItem* item) {
  return item->data(0, kPathRole).toByteArray().toStdString();
}

// A folder's path extended by one name.
std::string Join(const std::string& folder, const std::string& name) {
  return folder == kRoot ? kRoot + name : folder + "/" + name;
}

std::string ParentOf(const std::string& folder) {
  const auto slash = folder.rfind('/');
  return slash == 0 || slash == std::string::npos ? kRoot : folder.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool IsHidden(const std::string& name) { return name.size() > 1 && name[0] == '.' && name != ".."; }

std::string HomeFolder(platform::Folders& folders) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home != '/') {
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  return home != nullptr && folders.NamesExistingFolder(home) ? std::string(home) : kRoot;
}

// The folder text's folder as a path: its trailing separators dropped.
std::string WithoutTrailingSeparator(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The subfolder, among subfolders, that is shown as name. A legacy name cannot
// be typed as its bytes, only as what it reads as; failing that, with the
// no-break spaces it may read with (a DOS "а") typed as the spaces they look like.
std::optional<std::string> SubfolderShownAs(const std::vector<std::string>& subfolders,
                                            const QString& name) {
  for (const bool loosely : {false, true}) {
    for (const std::string& subfolder : subfolders) {
      QString shown = ShownText(subfolder);
      if (loosely) shown.replace(QChar::Nbsp, u' ');
      if (shown == name) return subfolder;
    }
  }
  // Or as the words the tree shows it as.
  for (const std::string& subfolder : subfolders) {
    if (conversion::IsValidUtf8(subfolder)) continue;
    const std::optional<std::string> words = LikelyWords(subfolder);
    if (words && ShownText(*words) == name) return subfolder;
  }
  return std::nullopt;
}

// How deep a folder lies, the root being level 1, as screen readers say it.
QString LevelOf(const std::string& path) {
  const auto depth = path == kRoot ? 1 : std::count(path.begin(), path.end(), '/') + 1;
  return QStringLiteral("level %1").arg(depth);
}

// The tree's cell that shows item, as screen readers address it.
QAccessibleInterface* AccessibleCell(QTreeWidget* tree, QTreeWidgetItem* item) {
  QAccessibleInterface* view = QAccessible::queryAccessibleInterface(tree);
  if (item == nullptr || view == nullptr || view->tableInterface() == nullptr) return nullptr;
  int row = 0;  // among the rows shown, as the accessible tree counts them
  for (QTreeWidgetItem* above = tree->itemAbove(item); above != nullptr;
       above = tree->itemAbove(above)) {
    ++row;
  }
  return view->tableInterface()->cellAt(row, 0);
}

QTreeWidgetItem* MakeItem(const QString& shown_name, const std::string& path, const QIcon& icon) {
  auto* item = new QTreeWidgetItem(QStringList{shown_name});
  item->setData(0, kPathRole, QByteArray::fromStdString(path));
  item->setData(0, Qt::AccessibleDescriptionRole, LevelOf(path));
  item->setIcon(0, icon);
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  // A legacy name shows as the words it likely is, where the naming rule
  // reads any, and in italics: it may read exactly as a UTF-8 sibling does.
  // A screen reader hears the words and that it is a legacy name; its bytes
  // are in its tooltip.
  const std::string name = NameOf(path);
  if (!conversion::IsValidUtf8(name)) {
    if (const std::optional<std::string> words = LikelyWords(name)) {
      item->setText(0, ShownText(*words));
    }
    QFont font = item->font(0);
    font.setItalic(true);
    item->setFont(0, font);
    const QString bytes = QByteArray::fromStdString(name).toHex(' ').toUpper();
    item->setToolTip(0, FolderPicker::tr("Legacy name (not UTF-8), bytes: %1").arg(bytes));
    item->setData(0, Qt::AccessibleDescriptionRole,
                  LevelOf(path) + QStringLiteral(", ") + FolderPicker::tr("legacy name"));
  }
  return item;
}

// Typing a path may begin in the tree, as in the desktops' file choosers: '/'
// or '~' there is handed to start instead of to the tree's type-ahead.
class PathStartKeys final : public QObject {
 public:
  PathStartKeys(QObject* parent, std::function<void(const QString&)> start)
      : QObject(parent), start_(std::move(start)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    constexpr auto kCommandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if ((key->modifiers() & kCommandModifiers) != 0 ||
        (key->text() != u"/" && key->text() != u"~")) {
      return false;
    }
    start_(key->text());
    return true;
  }

 private:
  std::function<void(const QString&)> start_;
};

// Where among a folder's shown subfolders the hidden one named name goes: after
// those it sorts after, in the order the file system lists folders in.
int PlaceAmong(const QTreeWidgetItem* parent, const std::vector<std::string>& all_subfolders,
               const std::string& name) {
  int place = 0;
  for (const std::string& subfolder : all_subfolders) {
    if (subfolder == name) break;
    if (place < parent->childCount() && NameOf(PathOf(parent->child(place))) == subfolder) ++place;
  }
  return place;
}

}  // namespace

FolderPicker::FolderPicker(QWidget* parent, const QString& title, const std::string& start_folder,
                           platform::Folders& folders)
    : QDialog(parent),
      folders_(folders),
      tree_(new QTreeWidget(this)),
      path_line_(new LineEdit(this)),
      message_(new QLabel(this)) {
  setObjectName("folderPicker");
  setWindowTitle(title);
  tree_->setObjectName("folderTree");
  tree_->setAccessibleName(title);
  tree_->installEventFilter(this);
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  // Hidden, the header still reaches screen readers through Qt 6.4, and
  // would be named by its number.
  tree_->setHeaderLabel(tr("Folder"));
  tree_->addTopLevelItem(
      MakeItem(ShownText(kRoot), kRoot, style()->standardIcon(QStyle::SP_DirIcon)));
  connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    FillChildren(item);
    if (item->childCount() == 0) {
      // Found to hold no folders, it cannot open: it stays closed, its mark
      // gone, and screen readers hear of no change.
      const QSignalBlocker quiet(tree_);
      item->setExpanded(false);
      return;
    }
    if (QAccessible::isActive()) ReportExpanded(AccessibleCell(tree_, item), true);
  });
  connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
    if (QAccessible::isActive()) ReportExpanded(AccessibleCell(tree_, item), false);
  });
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { SelectionChanged(item); });

  // The title stands above the tree, as in the shell's own browse dialog.
  auto* title_label = new QLabel(title, this);
  title_label->setBuddy(tree_);
  auto* path_label = new QLabel(tr("&Folder:"), this);
  path_label->setBuddy(path_line_);
  path_line_->setObjectName("folderPath");
  connect(path_line_, &QLineEdit::textEdited, this, [this] {
    typed_ = true;
    message_->hide();
  });
  message_->setObjectName("folderMessage");
  message_->setWordWrap(true);
  // The dialog keeps its width whatever the message; accept() fits the path in.
  message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  message_->hide();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &FolderPicker::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &FolderPicker::reject);

  auto* path_row = new QHBoxLayout;
  path_row->addWidget(path_label);
  path_row->addWidget(path_line_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title_label);
  layout->addWidget(tree_, 1);
  layout->addLayout(path_row);
  layout->addWidget(message_);
  layout->addWidget(buttons);
  resize(360, 420);

  SelectFolder(start_folder.empty() ? HomeFolder(folders_)
                                    : WithoutTrailingSeparator(start_folder));
  tree_->installEventFilter(new PathStartKeys(this, [this](const QString& start) {
    path_line_->setText(start);                  // the caret after it
    path_line_->setFocus(Qt::OtherFocusReason);  // which selects nothing
    typed_ = true;
    message_->hide();
  }));
  tree_->setFocus();
}

FolderPicker::~FolderPicker() = default;

void FolderPicker::accept() {
  QTreeWidgetItem* selected = tree_->currentItem();
  std::optional<std::string> folder;
  if (typed_ && !path_line_->text().isEmpty()) {
    folder = FolderTyped(path_line_->text());
  } else if (selected != nullptr) {
    folder = PathOf(selected);
  }
  if (!folder || !folders_.NamesExistingFolder(*folder)) {
    // The path, whole in the line above, elided to a line of its own at most.
    const QString shown_path = message_->fontMetrics().elidedText(
        path_line_->text(), Qt::ElideMiddle, std::max(layout()->contentsRect().width(), 0));
    message_->setText(tr("There is no such folder: %1").arg(shown_path));
    message_->show();
    Announce(this, message_->text());
    return;
  }
  chosen_folder_ = *folder;
  QDialog::accept();
}

bool FolderPicker::eventFilter(QObject* watched, QEvent* event) {
  // Qt announces the tree, not its current folder, as the tree takes the
  // focus; the folder is announced once the tree has it.
  if (watched == tree_ && event->type() == QEvent::FocusIn && QAccessible::isActive()) {
    QTimer::singleShot(0, this, [this] {
      QAccessibleInterface* cell = AccessibleCell(tree_, tree_->currentItem());
      if (cell == nullptr || !tree_->hasFocus()) return;
      QAccessibleEvent focused(cell, QAccessible::Focus);
      QAccessible::updateAccessibility(&focused);
    });
  }
  return QDialog::eventFilter(watched, event);
}

void FolderPicker::FillChildren(QTreeWidgetItem* item) {
  if (item->data(0, kFilledRole).toBool()) return;
  item->setData(0, kFilledRole, true);
  const std::string folder = PathOf(item);
  const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
  QList<QTreeWidgetItem*> children;
  for (const std::string& name : folders_.ListFolders(Join(folder, ""))) {
    children.append(MakeItem(ShownText(name), Join(folder, name), icon));
  }
  item->addChildren(children);
  if (children.isEmpty()) {
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
  }
}

void FolderPicker::SelectFolder(const std::string& path) {
  QTreeWidgetItem* item = tree_->topLevelItem(0);
  std::size_t start = 1;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    FillChildren(item);
    const std::string child_path = Join(PathOf(item), name);
    QTreeWidgetItem* next = nullptr;
    for (int i = 0; i < item->childCount() && next == nullptr; ++i) {
      if (PathOf(item->child(i)) == child_path) next = item->child(i);
    }
    // The tree leaves hidden folders out, save those the folder text leads through.
    if (next == nullptr && IsHidden(name) && folders_.NamesExistingFolder(child_path)) {
      next = MakeItem(ShownText(name), child_path, style()->standardIcon(QStyle::SP_DirIcon));
      item->insertChild(PlaceAmong(item, folders_.ListFolders(Join(PathOf(item), ""), true), name),
                        next);
    }
    if (next == nullptr) break;  // one that went away
    item->setExpanded(true);
    item = next;
  }
  tree_->setCurrentItem(item);
  tree_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

std::optional<std::string> FolderPicker::FolderTyped(const QString& typed) {
  QString rest = typed;
  std::string folder;
  if (typed.startsWith(u'/')) {
    folder = kRoot;
  } else if (typed == u"~" || typed.startsWith(u"~/")) {
    folder = HomeFolder(folders_);
    rest = typed.mid(1);
  } else {
    folder = tree_->currentItem() != nullptr ? PathOf(tree_->currentItem()) : HomeFolder(folders_);
  }

  for (const QString& name : rest.split(u'/', Qt::SkipEmptyParts)) {
    if (name == u".") continue;
    if (name == u"..") {
      folder = ParentOf(folder);
      continue;
    }
    const std::string as_typed = Join(folder, name.toStdString());
    if (folders_.NamesExistingFolder(as_typed)) {
      folder = as_typed;
      continue;
    }
    const std::optional<std::string> match =
        SubfolderShownAs(folders_.ListFolders(Join(folder, ""), true), name);
    if (!match) return std::nullopt;
    folder = Join(folder, *match);
  }
  return folder;
}

void FolderPicker::SelectionChanged(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  path_line_->setText(ShownText(PathOf(item)));
  typed_ = false;
  message_->hide();
}

}  // namespace widgets
