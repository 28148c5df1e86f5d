// The main window's layout and its command handlers; the work itself is the
// conversion code's.
#include "MainU.h"

#include <chrono>
#include <optional>
#include <string>

#include "ConversionRun.h"
#include "Dialogs.h"
#include "FolderListing.h"
#include "RunReport.h"
#include "SystemFileSystem.h"

using widgets::TBevel;
using widgets::TColor;

TfmMain* fmMain = nullptr;

namespace {

const char kFolderPickerTitle[] = "Select folder :";
const char kAboutTitle[] = "Zamblix";
const char kAboutText[] =
    "Zamblix v1.0\r\n"
    "\r\n"
    "The Quinterel project\r\n"
    "https://quinterel.example.org\r\n"
    "zamblix@example.org";

// How many lines a list holds, as a screen reader hears it.
std::string LinesListed(int count) {
  return std::to_string(count) + (count == 1 ? " line listed" : " lines listed");
}

}  // namespace

// The conversion run's view of this window. The run keeps to the folder and
// entries it read at its start, so what the user does meanwhile cannot steer it.
class TfmMain::ConversionWindow final : public conversion::RunWindow {
 public:
  explicit ConversionWindow(TfmMain& form) : form_(form) {}

  std::shared_ptr<const conversion::EntryList> Entries() override { return form_.mmFiles.Lines(); }
  std::string FolderText() override { return form_.edtFolder.Text(); }
  bool ListedWhole() override { return form_.listed_whole_; }
  void SetProgressMax(int maximum) override { form_.pbProgress.SetRange(0, maximum); }
  void StepProgress() override { form_.pbProgress.StepIt(); }
  void SetProgressPosition(int position) override { form_.pbProgress.SetPosition(position); }
  // Cleared for the folder's reading after the run, which is timed from here.
  void ClearFiles() override {
    form_.mmFiles.ClearLines();
    relisting_ = form_.ListingNotices("Reading the folder again");
  }
  void FillFiles(conversion::EntryList entries) override {
    form_.mmFiles.SetLines(std::move(entries));
  }
  void Relisting(std::size_t files_so_far) override { relisting_(files_so_far); }
  void ProcessPendingEvents() override { widgets::Application->ProcessMessages(); }
  bool CloseRequested() override { return form_.close_requested_; }
  void PlayInformationSound() override {
    widgets::Dialogs().MessageBeep(widgets::kMbIconInformation);
  }

 private:
  TfmMain& form_;
  conversion::ListingProgress relisting_;
};

TfmMain::TfmMain(conversion::FileSystem& file_system, const conversion::NameRule& name_rule)
    : btnBrowse(*this, "&Browse"),
      pnlBottom(*this),
      btnClose(pnlBottom, "E&xit"),
      btnAbout(pnlBottom, "&About"),
      bvlBottom(*this, TBevel::Shape::kBottomLine),
      pnlTop(*this),
      bvlTop(*this, TBevel::Shape::kTopLine),
      imgIcon(pnlTop),
      lblCaption(pnlTop, "Quinterel"),
      lblInfo(pnlTop, "Converts DOS to Windows cyrillic file names"),
      edtFolder(*this),
      lblBrowse(*this, "Folder containing the files :"),
      btnConvert(pnlBottom, "&Convert"),
      mmFiles(*this),
      lblFiles(*this, "Files found in this folder :"),
      pbProgress(*this),
      file_system_(file_system),
      name_rule_(name_rule) {
  ApplyLayout();
  btnBrowse.OnClick = [this] { btnBrowseClick(); };
  btnClose.OnClick = [this] { btnCloseClick(); };
  btnAbout.OnClick = [this] { btnAboutClick(); };
  btnConvert.OnClick = [this] { btnConvertClick(); };
  FormCreate();
}

void TfmMain::ApplyLayout() {
  SetName("fmMain");
  SetCaption("Quinterel");
  SetPlacement(340, 112, 346, 350);

  const auto place = [](widgets::TControl& control, const char* name, int left, int top, int width,
                        int height) {
    control.SetName(name);
    control.SetBounds(left, top, width, height);
  };
  place(bvlBottom, "bvlBottom", 0, 311, 346, 8);
  place(bvlTop, "bvlTop", 0, 49, 346, 8);
  place(lblBrowse, "lblBrowse", 16, 80, 126, 13);
  place(lblFiles, "lblFiles", 16, 168, 116, 13);
  place(btnBrowse, "btnBrowse", 264, 120, 65, 25);
  place(pnlBottom, "pnlBottom", 0, 319, 346, 31);
  place(btnClose, "btnClose", 264, 4, 66, 25);
  place(btnAbout, "btnAbout", 16, 4, 49, 25);
  place(btnConvert, "btnConvert", 176, 4, 83, 25);
  place(pnlTop, "pnlTop", 0, 0, 346, 49);
  place(imgIcon, "imgIcon", 8, 8, 32, 32);
  place(lblCaption, "lblCaption", 48, 8, 124, 13);
  place(lblInfo, "lblInfo", 64, 25, 208, 13);
  place(edtFolder, "edtFolder", 16, 96, 313, 21);
  place(mmFiles, "mmFiles", 16, 184, 313, 89);
  place(pbProgress, "pbProgress", 16, 272, 313, 16);

  btnBrowse.SetTabOrder(0);
  pnlBottom.SetTabOrder(1);
  btnAbout.SetTabOrder(0);
  btnClose.SetTabOrder(1);
  btnConvert.SetTabOrder(2);
  pnlTop.SetTabOrder(2);
  edtFolder.SetTabOrder(3);
  mmFiles.SetTabOrder(4);
  pbProgress.SetTabOrder(5);

  lblBrowse.SetFocusControl(edtFolder);
  lblFiles.SetFocusControl(mmFiles);
  btnClose.SetCancel(true);
  btnConvert.SetDefault(true);
  pnlTop.SetColor(TColor::kWhite);
  imgIcon.ShowProgramIcon();
  lblCaption.SetBold(true);
  edtFolder.SetReadOnly(true);
  edtFolder.SetColor(TColor::kButtonFace);
  mmFiles.SetColor(TColor::kButtonFace);
  mmFiles.SetVerticalScrollBar(true);
  pbProgress.SetRange(0, 100);
  pbProgress.SetStep(1);
  pbProgress.SetPosition(0);
  pbProgress.SetAccessibleName("Progress");
}

void TfmMain::FormCreate() { widgets::Application->SetTitle("Zamblix"); }

void TfmMain::btnCloseClick() { Close(); }

bool TfmMain::CloseQuery() {
  if (!converting_ && !listing_) return true;
  // The run stops after the entry in hand, a listing reads on to its end,
  // and then the window closes.
  close_requested_ = true;
  return false;
}

void TfmMain::btnAboutClick() {
  // Owned by the window: a second one cannot open over it, nor the window
  // take the keys while it is open.
  widgets::Dialogs().MessageBox(this, kAboutText, kAboutTitle,
                                widgets::kMbOk | widgets::kMbIconInformation);
}

void TfmMain::btnBrowseClick() {
  // The run keeps to the folder it started on; a listing is seen to its end.
  if (converting_ || listing_) return;
  std::string folder_text = edtFolder.Text();
  if (widgets::SelectDirectory(kFolderPickerTitle, folder_text) &&
      !folder_text.ends_with(platform::kPathDelimiter)) {
    folder_text += platform::kPathDelimiter;
  }
  edtFolder.SetText(folder_text);
  mmFiles.ClearLines();
  listing_ = true;
  mmFiles.SetLines(ListFiles(folder_text, listed_whole_));
  listing_ = false;
  if (close_requested_) {
    Close();
    return;
  }
  btnConvert.SetFocus();
  // An empty folder text lists the current folder: the notice names it.
  const std::string listed =
      folder_text.empty() ? platform::CurrentFolderText().value_or(std::string()) : folder_text;
  Announce((listed.empty() ? std::string("The current folder") : "Folder " + listed) + ", " +
           ListedFiles(folder_text) +
           (listed_whole_ ? "" : "; it could not be read to its end, so some files are not listed"));
}

void TfmMain::btnConvertClick() {
  if (converting_ || listing_) return;  // one run at a time, on a list read whole
  converting_ = true;
  Announce("Conversion started");
  ConversionWindow window(*this);
  const std::optional<conversion::RunOutcome> outcome =
      conversion::RunConversion(window, file_system_, name_rule_);
  converting_ = false;
  if (!outcome || close_requested_) {  // closed while the folder was read again
    Close();
    return;
  }
  listed_whole_ = outcome->read_whole;
  Announce(RunEndNotice(*outcome));
  if (!outcome->left.empty() || !outcome->legacy.empty() || !outcome->stranded.empty() ||
      !outcome->read_whole) {
    const unsigned icon =
        outcome->left.empty() ? widgets::kMbIconInformation : widgets::kMbIconWarning;
    widgets::Dialogs().MessageBox(this, LeftNamesReport(*outcome), widgets::Application->Title(),
                                  widgets::kMbOk | icon);
  }
}

std::string TfmMain::ListedFiles(const std::string& folder_text) {
  // The placeholder alone stands for no file, unless a file has its name.
  if (mmFiles.LineCount() == 1 && mmFiles.Line(0) == conversion::kNoFilesEntry &&
      !file_system_.NamesExistingFile(folder_text + conversion::kNoFilesEntry)) {
    return "no files found";
  }
  return LinesListed(mmFiles.LineCount());
}

conversion::EntryList TfmMain::ListFiles(const std::string& folder_text, bool& read_whole) {
  return conversion::ListFiles(file_system_, folder_text, &read_whole,
                               ListingNotices("Listing the folder"));
}

conversion::ListingProgress TfmMain::ListingNotices(std::string doing) {
  using Clock = std::chrono::steady_clock;
  static constexpr auto kQuiet = std::chrono::seconds(1);
  static constexpr auto kBetween = std::chrono::seconds(10);
  return [this, doing = std::move(doing), next = Clock::now() + kQuiet](std::size_t files) mutable {
    widgets::Application->ProcessMessages();
    const Clock::time_point now = Clock::now();
    if (now < next) return;
    next = now + kBetween;
    Announce(doing + ", " + std::to_string(files) + (files == 1 ? " file" : " files") +
             " found so far");
  };
}
