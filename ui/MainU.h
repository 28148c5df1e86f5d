// The main window: a folder field, the list of its files, a progress bar and
// the four commands Browse, Convert, About and Exit.
#pragma once

#include <string>

#include "EntryList.h"
#include "FileSystem.h"
#include "FolderListing.h"
#include "NameRule.h"
#include "Forms.h"

class TfmMain final : public widgets::TForm {
 public:
  // Builds the window from its layout over file_system, whose files name_rule
  // names; both must outlive it.
  TfmMain(conversion::FileSystem& file_system, const conversion::NameRule& name_rule);

  widgets::TButton btnBrowse;
  widgets::TPanel pnlBottom;
  widgets::TButton btnClose;
  widgets::TButton btnAbout;
  widgets::TBevel bvlBottom;
  widgets::TPanel pnlTop;
  widgets::TBevel bvlTop;
  widgets::TImage imgIcon;
  widgets::TLabel lblCaption;
  widgets::TLabel lblInfo;
  widgets::TEdit edtFolder;
  widgets::TLabel lblBrowse;
  widgets::TButton btnConvert;
  widgets::TMemo mmFiles;
  widgets::TLabel lblFiles;
  widgets::TProgressBar pbProgress;

  void btnCloseClick();
  void btnBrowseClick();
  void btnConvertClick();
  void btnAboutClick();
  void FormCreate();

 protected:
  bool CloseQuery() override;

 private:
  class ConversionWindow;

  void ApplyLayout();
  // The plain files of folder_text, in the order the list shows them;
  // read_whole is told whether the folder was read to its end. The window
  // stays responsive meanwhile, and a listing that lasts is told of.
  conversion::EntryList ListFiles(const std::string& folder_text, bool& read_whole);
  // What to do as a listing reads on: handle the window's events, and once
  // the listing has lasted a second, and every ten seconds after, say
  // doing ("Listing the folder") and how many files were found so far.
  conversion::ListingProgress ListingNotices(std::string doing);
  // What a screen reader hears of the list just filled from folder_text:
  // how many lines, or that the folder has no files.
  std::string ListedFiles(const std::string& folder_text);

  conversion::FileSystem& file_system_;
  const conversion::NameRule& name_rule_;
  bool converting_ = false;       // a conversion run is in progress
  bool listing_ = false;          // Browse's listing is in progress
  bool close_requested_ = false;  // the user asked to close during either
  bool listed_whole_ = true;      // the list's folder was read to its end
};

// The program's main window, while it exists.
extern TfmMain* fmMain;
