// Dialogs that record what they were asked and answer as a test says, in
// place of a person at the system's dialogs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Dialogs.h"

namespace testing_support {

class ScriptedDialogs final : public widgets::SystemDialogs {
 public:
  struct Box {
    const widgets::TForm* owner;
    std::string text;
    std::string caption;
    unsigned type;
  };

  int MessageBox(const widgets::TForm* owner, const std::string& text, const std::string& caption,
                 unsigned type) override {
    boxes.push_back({owner, text, caption, type});
    if (on_box) on_box();
    return widgets::kIdOk;
  }
  std::optional<std::string> BrowseForFolder(const std::string& title,
                                             const std::string& start_folder) override {
    picker_titles.push_back(title);
    picker_starts.push_back(start_folder);
    if (picker != nullptr) return picker->BrowseForFolder(title, start_folder);
    return answer;
  }
  void MessageBeep(unsigned type) override { beeps.push_back(type); }

  std::function<void()> on_box;              // runs while a message box is up
  std::optional<std::string> answer;         // the folder the user picks; nothing cancels
  widgets::SystemDialogs* picker = nullptr;  // when set, shows its picker in place of answer
  std::vector<Box> boxes;
  std::vector<std::string> picker_titles;
  std::vector<std::string> picker_starts;
  std::vector<unsigned> beeps;
};

}  // namespace testing_support
