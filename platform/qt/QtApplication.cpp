// The application object over Qt: the QApplication, the program's icon and
// name, and the event loop.
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>

#include "Accessibility.h"
#include "ControlWidgets.h"
#include "ProgramIcon.h"
#include "ShownText.h"

namespace widgets {

namespace {

TApplication application_object;

// How long the window system's own input (keys, clicks, exposures, timers) may
// wait while the program works between event loops: asking for it costs a
// system call, which next to a rename each would slow a run by a fifth, and
// nobody notices 10 ms.
constexpr qint64 kWindowSystemWaitMs = 10;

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

void TApplication::ProcessMessages() {
  // Calls the program queued for the event loop are made at once; everything
  // else, repaints among it, as soon as kWindowSystemWaitMs has passed since
  // it was last handled: a bar that grows a pixel an entry is repainted at
  // most a hundred times a second rather than once a pixel.
  static QElapsedTimer since_asked;
  if (!since_asked.isValid() || since_asked.hasExpired(kWindowSystemWaitMs)) {
    QApplication::processEvents();
    since_asked.start();
  } else {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  }
}

}  // namespace widgets
