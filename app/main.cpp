// Program entry: the application object, the main window, the event loop.
#include "Dialogs.h"
#include "Forms.h"
#include "MainU.h"
#include "SystemFileSystem.h"

int main() {
  widgets::Application->Initialize();
  widgets::UseFolders(platform::SystemFolders());
  widgets::UseNameRule(platform::SystemNameRule());
  const auto file_system = platform::MakeSystemFileSystem();
  TfmMain main_window(*file_system, platform::SystemNameRule());
  fmMain = &main_window;
  widgets::Application->Run(main_window);
  fmMain = nullptr;
  return 0;
}
