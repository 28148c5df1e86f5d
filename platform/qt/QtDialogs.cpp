// The system's dialogs and sounds on a Linux desktop: Qt's message box, our own
// folder picker, and the freedesktop sound theme through libcanberra.
#include <canberra.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QShortcut>

#include "Dialogs.h"
#include "FolderPicker.h"
#include "NativeDialogs.h"
#include "QtForms.h"
#include "ShownText.h"

namespace widgets {

std::string ShownName(std::string_view name) { return ShownText(name).toStdString(); }

namespace {

// Plays a sound-theme event; false when no sound could be played.
bool PlayThemeSound(const char* event_id) {
  static ca_context* context = [] {
    ca_context* created = nullptr;
    return ca_context_create(&created) == CA_SUCCESS ? created : nullptr;
  }();
  return context != nullptr &&
         ca_context_play(context, 0, CA_PROP_EVENT_ID, event_id, nullptr) == CA_SUCCESS;
}

// The icon of a message box of the given type.
QMessageBox::Icon IconOf(unsigned type) {
  switch (type & 0xF0) {
    case kMbIconWarning:
      return QMessageBox::Warning;
    case kMbIconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// The sound-theme event of a message box of the given type.
const char* ThemeSoundOf(unsigned type) {
  switch (IconOf(type)) {
    case QMessageBox::Warning:
      return "dialog-warning";
    case QMessageBox::Information:
      return "dialog-information";
    default:
      return "bell-window-system";
  }
}

class DesktopDialogs final : public SystemDialogs {
 public:
  int MessageBox(const TForm* owner, const std::string& text, const std::string& caption,
                 unsigned type) override {
    QString message = ShownText(text);
    message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(IconOf(type), ShownText(caption), message, QMessageBox::Ok,
                    owner != nullptr ? WidgetOf(*owner) : nullptr);
    // The box blocks its owner; with none, its caller but no other window.
    box.setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::NonModal);
    // Its text takes the focus after OK, with a caret, so that a screen
    // reader reads a report line by line, and a part of it can be selected.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* const label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label != nullptr) label->setFocusPolicy(Qt::StrongFocus);
    // A warning sounds as the system's own warning boxes do.
    if (box.icon() == QMessageBox::Warning) PlayThemeSound(ThemeSoundOf(type));
    // Ctrl+C copies the whole box, its caption first, as it does on Windows:
    // a report of names left can be kept or sent on. A part selected in the
    // text is copied alone.
    const QShortcut copy(QKeySequence::Copy, &box);
    QObject::connect(&copy, &QShortcut::activated, &box, [&box, &message, label] {
      QGuiApplication::clipboard()->setText(
          label != nullptr && label->hasSelectedText()
              ? label->selectedText()
              : box.windowTitle() + QStringLiteral("\n\n") + message);
    });
    QEventLoop until_dismissed;
    QObject::connect(&box, &QMessageBox::finished, &until_dismissed, &QEventLoop::quit);
    box.show();
    box.button(QMessageBox::Ok)->setFocus();  // first, the text after it
    until_dismissed.exec();
    return kIdOk;
  }

  std::optional<std::string> BrowseForFolder(const std::string& title,
                                             const std::string& start_folder) override {
    FolderPicker picker(QApplication::activeWindow(), ShownText(title), start_folder,
                        DialogFolders());
    picker.setWindowModality(Qt::ApplicationModal);
    if (picker.exec() != QDialog::Accepted) return std::nullopt;
    return picker.ChosenFolder();
  }

  void MessageBeep(unsigned type) override {
    if (!PlayThemeSound(ThemeSoundOf(type))) QApplication::beep();
  }
};

}  // namespace

SystemDialogs& NativeDialogs() {
  static DesktopDialogs native_dialogs;
  return native_dialogs;
}

}  // namespace widgets
