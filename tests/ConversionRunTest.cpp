// RunConversion against an in-memory file system and a recording window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "CodePages.h"
#include "ConversionRun.h"
#include "DiskNameRule.h"
#include "FakeFileSystem.h"
#include "RecordingWindow.h"

namespace conversion {
namespace {

using Strings = std::vector<std::string>;
using Renames = std::vector<std::pair<std::string, std::string>>;

class ConversionRunTest : public testing::Test {
 protected:
  // A folder with the given names, listed in the window as Browse would.
  void ShowFolder(const std::string& folder_text, const Strings& names) {
    files.AddFolder(folder_text);
    for (const std::string& name : names) files.AddEntry(folder_text + name);
    window.Browse(files, folder_text);
  }

  FakeFileSystem files;
  RecordingWindow window;
  const ByteRule byte_rule;
};

// The names of one folder came to the disk the same way: a folder of DOS
// names settles the short words and acronyms each alone leaves in doubt (and
// which of CP437 and CP850 read them), while beside modern names they stay.
TEST_F(ConversionRunTest, AFolderOfDosNamesSettlesItsShortWordsButAMixedFolderDoesNot) {
  const DiskNameRule rule;
  // MIK holds А-я at 0x80-0xBF, in order.
  const auto mik = [](const char* text) {
    std::string bytes;
    const std::u16string letters = *DecodeUtf8(text);
    for (const char16_t c : letters) {
      bytes += static_cast<char>(c >= u'А' && c <= u'я' ? 0x80 + (c - u'А') : c);
    }
    return bytes;
  };
  const auto cp437 = [&](const char* text) {
    return EncodeUtf8(ReadThrough(mik(text), CodePage::kDos437));
  };
  // Their ч and ю are read through CP437 alone: such names tell CP437 from CP850.
  const char* const certain[] = {"Договор за наем.doc", "Отчет за юли.xls", "Счетоводство.doc"};
  const char* const doubtful[] = {"Он.doc", "ЕГЭ 2015.pdf", "СССР.jpg", "ОГЭ математика.pdf"};
  struct Case {
    const char* folder;
    std::function<std::string(const char*)> dos;  // how its DOS names reached the disk
    Strings modern;                                // names already right beside them
    bool settled;                                  // whether the doubtful ones convert
  };
  const Case cases[] = {
      {"/raw/", mik, {"readme.txt"}, true},
      {"/unzipped/", cp437, {"readme.txt", "\u00E9\u00E9\u00E0.xls"}, true},
      {"/mixed/", mik, {"Отчёт.doc", "Привет.txt", "Итоги года.xls", "Смета.ods"}, false},
  };
  for (const Case& c : cases) {
    Strings names = c.modern, expected = c.modern;
    for (const char* text : certain) {
      names.push_back(c.dos(text));
      expected.push_back(std::string(c.folder) + text);
    }
    for (const char* text : doubtful) {
      names.push_back(c.dos(text));
      expected.push_back(std::string(c.folder) + (c.settled ? text : c.dos(text)));
    }
    for (std::size_t i = 0; i < c.modern.size(); ++i) expected[i] = c.folder + c.modern[i];
    ShowFolder(c.folder, names);
    RunConversion(window, files, rule);
    Strings paths;
    for (const std::string& path : files.Paths()) {
      if (path.rfind(c.folder, 0) == 0) paths.push_back(path);
    }
    std::sort(paths.begin(), paths.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(paths, expected) << c.folder;
  }
}

// Only the names the rule changes are asked for.
TEST_F(ConversionRunTest, RenamesEachListedFileAndRelists) {
  ShowFolder("/d/", {"\x8F\xA0.txt", "plain.txt", "\xCF\xE0\xE0.txt"});
  RunConversion(window, files, byte_rule);
  EXPECT_EQ(files.renames, (Renames{{"/d/\x8F\xA0.txt", "/d/\xCF\xE0.txt"}}));
  EXPECT_EQ(window.entries, (Strings{"plain.txt", "\xCF\xE0.txt", "\xCF\xE0\xE0.txt"}));
}

TEST_F(ConversionRunTest, StepsThenYieldsOncePerEntryAndEndsWithTheSound) {
  ShowFolder("/d/", {"a", "b"});
  RunConversion(window, files, byte_rule);
  EXPECT_EQ(window.log, (Strings{"max 2", "step", "events", "step", "events", "position 0", "clear",
                                 "fill", "sound"}));
}

TEST_F(ConversionRunTest, BarShowsEachEntryWhileItIsHandledAndIsEmptyAfter) {
  ShowFolder("/d/", {"1", "2", "3", "4"});
  std::vector<int> positions;
  window.on_events = [&] { positions.push_back(window.progress_position); };
  RunConversion(window, files, byte_rule);
  EXPECT_EQ(window.progress_max, 4);
  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(window.progress_position, 0);
}

TEST_F(ConversionRunTest, EmptyListRenamesNothingAndListsTheCurrentDirectory) {
  files.AddFolder("");
  files.AddEntry("here.txt");
  RunConversion(window, files, byte_rule);
  EXPECT_TRUE(files.renames.empty());
  EXPECT_EQ(window.progress_max, 0);
  EXPECT_EQ(window.entries, Strings{"here.txt"});
  EXPECT_EQ(window.log.back(), "sound");
}

TEST_F(ConversionRunTest, PlaceholderAndVanishedFilesAreLeftAlone) {
  ShowFolder("/empty/", {});
  ASSERT_EQ(window.entries, Strings{"none"});
  RunConversion(window, files, byte_rule);
  EXPECT_TRUE(files.renames.empty());
  EXPECT_EQ(window.entries, Strings{"none"});

  window.entries = {"\x80gone", "\x81sub"};
  files.AddEntry("/empty/\x81sub", kDirectory);
  RunConversion(window, files, byte_rule);
  EXPECT_TRUE(files.renames.empty());
}

TEST_F(ConversionRunTest, AnExistingTargetKeepsBothFiles) {
  ShowFolder("/d/", {"\x8F.txt", "\xCF.txt"});
  RunConversion(window, files, byte_rule);
  EXPECT_EQ(files.Paths(), (Strings{"/d/\x8F.txt", "/d/\xCF.txt"}));
  EXPECT_EQ(window.entries, (Strings{"\x8F.txt", "\xCF.txt"}));
}

TEST_F(ConversionRunTest, FolderTextIsNeverMapped) {
  ShowFolder("/\x8F\xA0/", {"\x80.txt"});
  RunConversion(window, files, byte_rule);
  EXPECT_EQ(files.renames, (Renames{{"/\x8F\xA0/\x80.txt", "/\x8F\xA0/\xC0.txt"}}));
}

TEST_F(ConversionRunTest, SecondRunChangesNothing) {
  ShowFolder("/d/", {"\x80\x81", "\xA0\xA1", "abc"});
  RunConversion(window, files, byte_rule);
  const Strings after_first = files.Paths();
  files.renames.clear();
  RunConversion(window, files, byte_rule);
  EXPECT_TRUE(files.renames.empty());
  EXPECT_EQ(files.Paths(), after_first);
}

TEST_F(ConversionRunTest, WorksOnTheFolderAndEntriesAsTheyStoodAtTheStart) {
  ShowFolder("/chosen/", {"\x80", "\x81"});
  files.AddFolder("/other/");
  files.AddEntry("/other/\x82");
  window.on_events = [&] {
    window.folder_text = "/other/";
    window.entries = {"\x82"};
  };
  RunConversion(window, files, byte_rule);
  EXPECT_EQ(files.renames,
            (Renames{{"/chosen/\x80", "/chosen/\xC0"}, {"/chosen/\x81", "/chosen/\xC1"}}));
  EXPECT_EQ(window.entries, (Strings{"\xC0", "\xC1"}));
}

// Each row: an entry, and whether it or its new form is not a bare name.
struct BareNameRow {
  const char* name;
  const char* entry;
  const char* not_bare;  // the name the file system refuses
  bool renamed;
};

class ConversionRunBareNameTest : public ConversionRunTest,
                                  public testing::WithParamInterface<BareNameRow> {};

// The file system is not even asked: a rename between anything but two bare
// names could reach outside the folder.
TEST_P(ConversionRunBareNameTest, RenamesOnlyBetweenBareNames) {
  const BareNameRow& row = GetParam();
  files.not_bare = {row.not_bare};
  ShowFolder("/d/", {row.entry});
  window.entries = {row.entry};  // as a window showing any name would hold it
  RunConversion(window, files, byte_rule);
  EXPECT_EQ(files.renames.size(), row.renamed ? 1u : 0u);
  EXPECT_EQ(files.Paths(), Strings{std::string("/d/") + (row.renamed ? "\xC3x" : row.entry)});
}

INSTANTIATE_TEST_SUITE_P(BareNames, ConversionRunBareNameTest,
                         testing::Values(BareNameRow{"BothBare", "\x83x", "", true},
                                         BareNameRow{"EntryNotBare", "\x83x", "\x83x", false},
                                         BareNameRow{"NewNameNotBare", "\x83x", "\xC3x", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every rename but the first fails, each in its own way: the outcome names
// each file left, with the name it was to take and why it kept its own.
TEST_F(ConversionRunTest, RecordsEachNameLeftWithWhy) {
  ShowFolder("/d/", {"\x80", "\x81", "\x82", "\x83", "\x84", "\x85", "\xC1", "plain"});
  files.refusals = {{"/d/\x82", {RenameFailure::kNameTooLong, {}}},
                    {"/d/\x83", {RenameFailure::kNoPermission, {}}},
                    {"/d/\x85", {RenameFailure::kRefused, "Input/output error"}}};
  files.not_bare = {"\xC4"};
  // As listed, with \x86 since deleted and \x87 since made a folder.
  window.entries = {"plain", "\x86", "\x80", "\x81", "\x82",
                    "\x83",  "\x84", "\x85", "\xC1", "\x87"};
  files.AddEntry("/d/\x87", kDirectory);

  const std::optional<RunOutcome> outcome = RunConversion(window, files, byte_rule);

  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->renamed, 1);    // \x80
  EXPECT_EQ(outcome->unchanged, 2);  // \xC1 and plain
  struct Left {
    std::string name, new_name;
    RenameFailure failure;
    std::string detail;
    bool operator==(const Left&) const = default;
  };
  std::vector<Left> left;
  for (const LeftName& name : outcome->left) {
    left.push_back({name.name, name.new_name, name.why.failure, name.why.detail});
  }
  EXPECT_EQ(left, (std::vector<Left>{
                      {"\x86", "\xC6", RenameFailure::kGone, ""},
                      {"\x81", "\xC1", RenameFailure::kTargetTaken, ""},
                      {"\x82", "\xC2", RenameFailure::kNameTooLong, ""},
                      {"\x83", "\xC3", RenameFailure::kNoPermission, ""},
                      {"\x84", "\xC4", RenameFailure::kInvalidName, ""},
                      {"\x85", "\xC5", RenameFailure::kRefused, "Input/output error"},
                      {"\x87", "\xC7", RenameFailure::kGone, ""},
                  }));
  EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "sound"), 0)
      << "a run that left names ends with their report, not the sound of success";
}

TEST_F(ConversionRunTest, ARunThatLeftNothingCountsAndEndsWithTheSound) {
  ShowFolder("/d/", {"\x80", "\x81", "plain"});
  const std::optional<RunOutcome> outcome = RunConversion(window, files, byte_rule);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->renamed, 2);
  EXPECT_EQ(outcome->unchanged, 1);
  EXPECT_TRUE(outcome->left.empty());
  EXPECT_EQ(window.log.back(), "sound");

  // The line an empty folder shows counts as no file, but a file of that name does.
  ShowFolder("/empty/", {});
  ASSERT_EQ(window.entries, Strings{kNoFilesEntry});
  EXPECT_EQ(RunConversion(window, files, byte_rule)->unchanged, 0);
  ShowFolder("/one/", {kNoFilesEntry});
  EXPECT_EQ(RunConversion(window, files, byte_rule)->unchanged, 1);
}

TEST_F(ConversionRunTest, CloseRequestStopsBeforeTheNextEntry) {
  ShowFolder("/d/", {"\x80", "\x81", "\x82"});
  int events = 0;
  window.on_events = [&] { window.close_requested = ++events == 2; };
  EXPECT_FALSE(RunConversion(window, files, byte_rule));
  EXPECT_EQ(files.renames, (Renames{{"/d/\x80", "/d/\xC0"}}));
  EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "sound"), 0);
}

// A file found under neither name: the file system may be losing files, and
// no other is handed to it.
TEST_F(ConversionRunTest, AFileGoneMissingStopsTheRunThere) {
  ShowFolder("/d/", {"\x80", "\x81", "\x82"});
  files.refusals = {{"/d/\x81", {RenameFailure::kMissing, {}}}};
  const std::optional<RunOutcome> outcome = RunConversion(window, files, byte_rule);
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->stopped);
  EXPECT_EQ(files.renames, (Renames{{"/d/\x80", "/d/\xC0"}, {"/d/\x81", "/d/\xC1"}}));
  ASSERT_EQ(outcome->left.size(), 1u);
  EXPECT_EQ(outcome->left[0].why.failure, RenameFailure::kMissing);
  EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "sound"), 0);
}

// A list of many hundreds of entries: each is renamed to its own new name, a
// refusal far down the list names its own file, and a close stops the run
// right where it was asked, in whichever stretch of the list it falls.
TEST_F(ConversionRunTest, ALongListRenamesEachEntryToItsOwnNameAndStopsWhereAsked) {
  Strings names;
  Renames expected;  // each asked for, the refused one too
  for (int i = 0; i < 700; ++i) {
    names.push_back("\x80" + std::to_string(1000 + i));
    expected.emplace_back("/d/" + names.back(), "/d/\xC0" + std::to_string(1000 + i));
  }
  ShowFolder("/d/", names);
  ASSERT_EQ(window.entries, names);
  files.refusals = {{expected[500].first, {RenameFailure::kNoPermission, {}}}};

  const std::optional<RunOutcome> outcome = RunConversion(window, files, byte_rule);

  ASSERT_TRUE(outcome);
  EXPECT_EQ(files.renames, expected);
  EXPECT_EQ(outcome->renamed, 699);
  ASSERT_EQ(outcome->left.size(), 1u);
  EXPECT_EQ("/d/" + outcome->left[0].name, expected[500].first);
  EXPECT_EQ("/d/" + outcome->left[0].new_name, expected[500].second);

  files.renames.clear();
  ShowFolder("/e/", names);
  int events = 0;
  window.on_events = [&] { window.close_requested = ++events == 601; };
  EXPECT_FALSE(RunConversion(window, files, byte_rule));
  ASSERT_EQ(files.renames.size(), 600u);
  EXPECT_EQ(files.renames.back().first, "/e/" + names[599]);
}

}  // namespace
}  // namespace conversion
