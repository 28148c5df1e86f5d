// The folder picker on Linux: a tree of the folders from the root, each name
// shown as the window shows names so that legacy-named folders can be chosen,
// and a line to type a path. It hands back the folder's bytes and writes nothing.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class Folders;
}

namespace widgets {

class FolderPicker final : public QDialog {
 public:
  // Opens titled title with start_folder, a folder path's bytes, opened and
  // selected; the home folder when it is empty. Looks at folders through
  // folders, which outlive it.
  FolderPicker(QWidget* parent, const QString& title, const std::string& start_folder,
               platform::Folders& folders);
  ~FolderPicker() override;

  // The folder chosen once the picker was accepted: its path's bytes, without
  // a trailing separator unless it is the root.
  const std::string& ChosenFolder() const { return chosen_folder_; }

 protected:
  void accept() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Reads the folder's subfolders into item, once.
  void FillChildren(QTreeWidgetItem* item);
  // Opens the tree down to path and selects the deepest folder found on the way.
  void SelectFolder(const std::string& path);
  // The folder a typed path names: from the root, the home folder ("~") or the
  // selected folder, each name matched against a folder's subfolders by its
  // bytes, then by its shown name. Nothing when some name matches none.
  std::optional<std::string> FolderTyped(const QString& typed);
  void SelectionChanged(QTreeWidgetItem* item);

  platform::Folders& folders_;
  QTreeWidget* tree_;
  QLineEdit* path_line_;
  QLabel* message_;     // why a typed path was not taken
  bool typed_ = false;  // the line holds what the user typed, not the selection
  std::string chosen_folder_;
};

}  // namespace widgets
