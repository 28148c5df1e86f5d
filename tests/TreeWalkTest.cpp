// The whole-tree walk on a real Linux tree: each folder is opened from the
// folder it was listed in, so a folder above swapped for a link meanwhile
// leads nowhere else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "SystemFileSystem.h"
#include "SystemFolderTree.h"
#include "TempFolder.h"
#include "TreeConversion.h"

namespace {

using conversion::RenameResult;
using conversion::TreeNote;
using conversion::ReadResult;
using testing_support::TempFolder;

// Договор за наем.doc in MIK, which holds А-я at 0x80-0xBF.
const std::string kDosName = "\x84\xAE\xA3\xAE\xA2\xAE\xB0 \xA7\xA0 \xAD\xA0\xA5\xAC.doc";
const std::string kNewName = "Договор за наем.doc";

// Does what the walk is about to do, and once, just before a rename whose
// path holds trigger, something else first.
class SwappingListener final : public conversion::TreeListener {
 public:
  SwappingListener(std::string trigger, std::function<void()> swap)
      : trigger_(std::move(trigger)), swap_(std::move(swap)) {}

  bool Renaming(const std::string& from, const std::string&) override {
    if (swap_ && from.find(trigger_) != std::string::npos) std::exchange(swap_, nullptr)();
    return true;
  }
  void Changed(const std::string&, const std::string&) override {}
  void Left(const std::string& from, const std::string&, const RenameResult&) override {
    left.push_back(from);
  }
  void LeftLegacy(const std::string&, const std::string&) override {}
  bool Relinking(const std::string&, const std::string&, const std::string&) override {
    return true;
  }
  void Relinked(const std::string&, const std::string&, const std::string&) override {}
  void RelinkLeft(const std::string&, const std::string&, const std::string&,
                  const RenameResult&) override {}
  void Noted(const std::string& path, TreeNote, const ReadResult&) override {
    noted.push_back(path);
  }
  bool Step(std::uint64_t, double) override { return true; }

  std::vector<std::string> left, noted;

 private:
  std::string trigger_;
  std::function<void()> swap_;
};

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// The share A holds B1 and B2, each with a DOS name; a private folder holds
// B2 too. While the walk renames in A/B1, A is moved away and a link to the
// private folder put in its place: B2 is still the one in A.
TEST(TreeWalk, AFolderAboveSwappedForALinkIsNotFollowed) {
  const TempFolder tree, private_folder;
  const std::string root = tree.Text();
  for (const char* folder : {"A", "A/B1", "A/B2"}) {
    ASSERT_EQ(mkdir((root + folder).c_str(), 0755), 0);
  }
  Touch(root + "A/B1/" + kDosName);
  Touch(root + "A/B2/" + kDosName);
  ASSERT_EQ(mkdir(private_folder.Path("B2").c_str(), 0700), 0);
  Touch(private_folder.Path("B2/" + kDosName));

  const auto file_system = platform::MakeSystemFileSystem();
  const auto folder_tree = platform::MakeSystemFolderTree();
  SwappingListener listener("/A/B1/", [&] {
    ASSERT_EQ(rename((root + "A").c_str(), (root + "moved").c_str()), 0);
    ASSERT_EQ(symlink(private_folder.Text().c_str(), (root + "A").c_str()), 0);
  });
  conversion::TreeConversion conversion(*file_system, *folder_tree, platform::SystemNameRule(),
                                        listener, {.apply = true, .recursive = true});
  conversion.ConvertFolder(root);

  EXPECT_TRUE(std::filesystem::exists(root + "moved/B1/" + kNewName));
  EXPECT_TRUE(std::filesystem::exists(root + "moved/B2/" + kNewName));
  EXPECT_TRUE(std::filesystem::exists(private_folder.Path("B2/" + kDosName)));
  EXPECT_FALSE(std::filesystem::exists(private_folder.Path("B2/" + kNewName)));
}

}  // namespace
