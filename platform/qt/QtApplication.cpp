// The application object over Qt: the QApplication, the program's icon and
// name, and the event loop.
#include <QAccessible>
#include <QApplication>
#include <QIcon>

#include "Accessibility.h"
#include "ControlWidgets.h"
#include "ProgramIcon.h"
#include "ShownText.h"

namespace widgets {

namespace {

TApplication application_object;

}  // namespace

TApplication* Application = &application_object;

// The accessible interfaces of the controls drawn here and of Qt's line edits.
void InstallFactories() {
  static const bool installed =
      (QAccessible::installFactory(AccessibleMemo), QAccessible::installFactory(AccessibleForm),
       QAccessible::installFactory(AccessibleProgress), InstallAccessibleFactories(), true);
  (void)installed;
}

// --- TApplication ---

void TApplication::Initialize() {
  if (QApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "zamblix";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives until the process ends
  }
  InstallFactories();
  QApplication::setWindowIcon(QIcon(ProgramIcon()));
  QApplication::setDesktopFileName(QStringLiteral("org.example.quinterel"));
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  QApplication::setApplicationName(ShownText(title));
}

void TApplication::Run(TForm& main_form) {
  main_form.SetMainForm();
  main_form.Show();
  QApplication::exec();
}

void TApplication::ProcessMessages() { QApplication::processEvents(); }

}  // namespace widgets
