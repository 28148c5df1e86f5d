// The Windows file system in the ANSI code page's bytes, on real folders, with
// Windows-1251 as the ANSI code page: listing, the whole run, no replacing,
// exact names only; and the exact conversions under a double-byte code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>
#include <string>

#include "AnsiNameText.h"
#include "AnsiText.h"
#include "ConversionRun.h"
#include "FolderListing.h"
#include "NameMapping.h"
#include "RecordingWindow.h"
#include "SystemFileSystem.h"
#include "Win32FileSystem.h"
#include "Win32Folder.h"
#include "Win32FolderTree.h"

namespace {

using conversion::ListFiles;
using conversion::RecordingWindow;
using conversion::RunConversion;
using platform::Win32FileSystem;
using platform::Win32FolderTree;
using testing_support::Folder;
using Strings = std::vector<std::string>;

class Win32FileSystemTest : public testing::Test {
 protected:
  void ConvertFolder() {
    window_.folder_text = folder_.Text();
    window_.entries = ListFiles(files_, folder_.Text());
    RunConversion(window_, files_, byte_rule_);
  }

  Folder folder_;
  Win32FileSystem files_;
  RecordingWindow window_;
  // What is tested here is the file system: the byte rule converts any DOS letter.
  const conversion::ByteRule byte_rule_;
};

TEST(Win32Setup, AnsiCodePageIsWindows1251) { EXPECT_EQ(GetACP(), 1251u); }

TEST_F(Win32FileSystemTest, ListsPlainFilesInCaseBlindOrder) {
  for (const char* name : {"b.txt", "A.txt", "c.txt", "noext"}) folder_.AddFile(name);
  folder_.AddFile("readonly", "", FILE_ATTRIBUTE_READONLY);
  folder_.AddFile("hidden", "", FILE_ATTRIBUTE_HIDDEN);
  folder_.AddFile("hidden-readonly", "", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  folder_.AddFile("system", "", FILE_ATTRIBUTE_SYSTEM);
  CreateDirectoryA(folder_.Path("sub").c_str(), nullptr);
  EXPECT_EQ(ListFiles(files_, folder_.Text()),
            (Strings{"A.txt", "b.txt", "c.txt", "noext", "readonly"}));
}

TEST_F(Win32FileSystemTest, ListsCyrillicNamesAlphabeticallyWhateverTheirCase) {
  // Windows-1251: "ябълка", "Вишна", "авокадо", "Банан".
  for (const char* name : {"\xFF\xE1\xFA\xEB\xEA\xE0", "\xC2\xE8\xF8\xED\xE0",
                           "\xE0\xE2\xEE\xEA\xE0\xE4\xEE", "\xC1\xE0\xED\xE0\xED"}) {
    folder_.AddFile(name);
  }
  EXPECT_EQ(ListFiles(files_, folder_.Text()),
            (Strings{"\xE0\xE2\xEE\xEA\xE0\xE4\xEE", "\xC1\xE0\xED\xE0\xED", "\xC2\xE8\xF8\xED\xE0",
                     "\xFF\xE1\xFA\xEB\xEA\xE0"}));
}

TEST_F(Win32FileSystemTest, FolderWithoutFilesShowsThePlaceholder) {
  CreateDirectoryA(folder_.Path("sub").c_str(), nullptr);
  EXPECT_EQ(ListFiles(files_, folder_.Text()), Strings{"none"});
  EXPECT_EQ(ListFiles(files_, folder_.Text() + "missing\\"), Strings{"none"});
}

TEST_F(Win32FileSystemTest, RunConvertsLegacyNamesInPlace) {
  folder_.AddFile("\x8F\xA0.txt", "one");
  folder_.AddFile("\x8F\xE0\xA8\xA2\xA5\xE2", "two");
  folder_.AddFile("plain.txt", "three");
  ConvertFolder();
  EXPECT_EQ(folder_.Names(),
            (std::set<std::string>{"\xCF\xE0.txt", "\xCF\xE0\xE8\xE2\xE5\xE2", "plain.txt"}));
  EXPECT_EQ(folder_.Contents("\xCF\xE0.txt"), "one");
  EXPECT_EQ(window_.entries, (Strings{"plain.txt", "\xCF\xE0.txt", "\xCF\xE0\xE8\xE2\xE5\xE2"}));

  ConvertFolder();  // a second run changes nothing
  EXPECT_EQ(folder_.Names(),
            (std::set<std::string>{"\xCF\xE0.txt", "\xCF\xE0\xE8\xE2\xE5\xE2", "plain.txt"}));
}

TEST_F(Win32FileSystemTest, AnExistingTargetIsNeverReplaced) {
  folder_.AddFile("\x80.txt", "legacy");
  folder_.AddFile("\xC0.txt", "already there");
  ConvertFolder();
  EXPECT_EQ(folder_.Names(), (std::set<std::string>{"\x80.txt", "\xC0.txt"}));
  EXPECT_EQ(folder_.Contents("\x80.txt"), "legacy");
  EXPECT_EQ(folder_.Contents("\xC0.txt"), "already there");
}

TEST_F(Win32FileSystemTest, NamesAnExistingFileOnlyForFiles) {
  folder_.AddFile("file");
  CreateDirectoryA(folder_.Path("sub").c_str(), nullptr);
  EXPECT_TRUE(files_.NamesExistingFile(folder_.Path("file")));
  EXPECT_FALSE(files_.NamesExistingFile(folder_.Path("sub")));
  EXPECT_FALSE(files_.NamesExistingFile(folder_.Path("missing")));
  EXPECT_FALSE(files_.NamesExistingFile(folder_.Path("fil?")));
  EXPECT_FALSE(files_.NamesExistingFile(folder_.Path("*")));
}

TEST_F(Win32FileSystemTest, ListsFoldersForThePicker) {
  for (const char* name : {"b", "A", ".hidden"}) {
    CreateDirectoryA(folder_.Path(name).c_str(), nullptr);
  }
  SetFileAttributesA(folder_.Path(".hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
  folder_.AddFile("file");
  EXPECT_EQ(files_.ListFolders(folder_.Text()), (Strings{"A", "b"}));
  const Strings with_hidden = files_.ListFolders(folder_.Text(), true);
  EXPECT_EQ(with_hidden.size(), 3u);
  EXPECT_NE(std::find(with_hidden.begin(), with_hidden.end(), ".hidden"), with_hidden.end());
  EXPECT_EQ(files_.ListFolders(folder_.Text() + "missing\\"), Strings{});

  EXPECT_TRUE(files_.NamesExistingFolder(folder_.Path("b")));
  EXPECT_TRUE(files_.NamesExistingFolder(folder_.Path(".hidden")));
  for (const std::string& path : {folder_.Path("file"), folder_.Path("missing"), std::string()}) {
    EXPECT_FALSE(files_.NamesExistingFolder(path)) << path;
  }
}

// Each row: a file name, in UTF-16, as a test creates it in the chosen folder,
// and what the listing shows. Beside the chosen folder stands "outside",
// holding the file the best-fit reading of the first name would reach.
struct ExactNameRow {
  const char* name;
  const wchar_t* file;
  const char* listed;
  const wchar_t* converted;  // the file's name after a run
};

class Win32ExactNameTest : public Win32FileSystemTest,
                           public testing::WithParamInterface<ExactNameRow> {
 protected:
  std::string ChosenText() const { return folder_.Path("chosen") + "\\"; }
};

// A character the code page lacks is shown as '?' and never fitted to a
// look-alike ('\' for U+FF3C, 'e' for U+00E9), so its file is never renamed
// and nothing outside the folder is reached.
TEST_P(Win32ExactNameTest, ListsWithQuestionMarksAndRenamesOnlyExactNames) {
  const ExactNameRow& row = GetParam();
  folder_.AddFolderW(L"chosen");
  folder_.AddFolderW(L"outside");
  folder_.AddFileW(L"outside\\\u0402.txt", "outside");
  folder_.AddFileW(std::wstring(L"chosen\\") + row.file, "chosen");

  window_.folder_text = ChosenText();
  window_.entries = ListFiles(files_, ChosenText());
  EXPECT_EQ(window_.entries, Strings{row.listed});
  RunConversion(window_, files_, byte_rule_);

  EXPECT_EQ(folder_.WideNames(L"chosen"), std::set<std::wstring>{row.converted});
  EXPECT_EQ(folder_.WideNames(L"outside"), std::set<std::wstring>{L"\u0402.txt"});
  EXPECT_EQ(folder_.WideNames(), (std::set<std::wstring>{L"chosen", L"outside"}));
}

INSTANTIATE_TEST_SUITE_P(
    ExactNames, Win32ExactNameTest,
    testing::Values(
        // Fitted, the full-width reverse solidus would lead into "outside".
        ExactNameRow{"FullWidthReverseSolidus", L"x\uFF3C..\uFF3C..\uFF3Coutside\uFF3C\u0402.txt",
                     "x?..?..?outside?\x80.txt", L"x\uFF3C..\uFF3C..\uFF3Coutside\uFF3C\u0402.txt"},
        ExactNameRow{"FullWidthSolidusAndColon", L"a\uFF0Fb\uFF1A\u0402", "a?b?\x80",
                     L"a\uFF0Fb\uFF1A\u0402"},
        ExactNameRow{"AccentedLetter", L"Caf\u00E9 \u0402.txt", "Caf? \x80.txt",
                     L"Caf\u00E9 \u0402.txt"},
        ExactNameRow{"SurrogatePairIsOneCharacter", L"\U0001F600\u0402.txt", "?\x80.txt",
                     L"\U0001F600\u0402.txt"},
        // An exact DOS name (0x8F 0xA0) is converted through the wide interface.
        ExactNameRow{"ExactNameIsConverted", L"\u040F\u00A0.txt", "\x8F\xA0.txt",
                     L"\u041F\u0430.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file another program holds open, sharing nothing, keeps its name, and the
// system's own words, not a number, say why.
TEST_F(Win32FileSystemTest, ARenameTheSystemRefusesCarriesItsWords) {
  folder_.AddFile("held");
  const HANDLE held = CreateFileA(folder_.Path("held").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const conversion::RenameResult result =
      files_.Rename(folder_.Path("held"), folder_.Path("moved"));
  CloseHandle(held);
  EXPECT_EQ(result.failure, conversion::RenameFailure::kRefused);
  EXPECT_FALSE(result.detail.empty());
  EXPECT_NE(result.detail.rfind("error ", 0), 0u) << result.detail;
  // In English, as the program's other words, whatever the system's language.
  EXPECT_TRUE(std::all_of(result.detail.begin(), result.detail.end(),
                          [](char c) { return c > 0 && c < 0x7F; }))
      << result.detail;
  EXPECT_TRUE(result.detail.ends_with(" (error 32)")) << result.detail;
  EXPECT_EQ(folder_.Names(), std::set<std::string>{"held"});
}

// A name Windows lets no name hold, as a file system or Wine may show one,
// cannot be reached to be renamed: the reason says so, not that it is gone.
TEST_F(Win32FileSystemTest, ANameWindowsCannotUseSaysSo) {
  Win32FolderTree tree;
  for (const char* name : {"a|b.txt", "a*b.txt", "a\"b.txt", "a<b>.txt", "tab\there.txt"}) {
    const conversion::RenameResult renamed =
        files_.Rename(folder_.Path(name), folder_.Path("c.txt"));
    const conversion::RenameResult previewed =
        tree.PreviewRename(folder_.Path(name), folder_.Path("c.txt"));
    for (const conversion::RenameResult& result : {renamed, previewed}) {
      EXPECT_EQ(result.failure, conversion::RenameFailure::kRefused) << name;
      EXPECT_EQ(result.detail, "a name Windows cannot use") << name;
    }
  }
}

// A '?' read for a missing character is no wildcard: it reaches no file, not
// even the one it would match.
TEST_F(Win32FileSystemTest, AShownNameReachesNoFile) {
  folder_.AddFileW(L"Caf\u00E9.txt", "accented");
  folder_.AddFileW(L"Cafe.txt", "plain");
  EXPECT_EQ(ListFiles(files_, folder_.Text()), (Strings{"Caf?.txt", "Cafe.txt"}));
  EXPECT_FALSE(files_.NamesExistingFile(folder_.Path("Caf?.txt")));
  EXPECT_FALSE(files_.Rename(folder_.Path("Caf?.txt"), folder_.Path("moved.txt")));
  EXPECT_FALSE(files_.Rename(folder_.Path("Caf*"), folder_.Path("moved.txt")));
  EXPECT_EQ(folder_.WideNames(), (std::set<std::wstring>{L"Caf\u00E9.txt", L"Cafe.txt"}));
}

// Each row: a rename the file system must refuse, in a folder holding the
// files "a" and "b" and the folder "sub".
struct RefusedRenameRow {
  const char* name;
  const char* from;  // in the test's folder
  const char* to;
  conversion::RenameFailure failure = conversion::RenameFailure::kInvalidName;
};

class Win32RefusedRenameTest : public Win32FileSystemTest,
                               public testing::WithParamInterface<RefusedRenameRow> {};

TEST_P(Win32RefusedRenameTest, LeavesEveryFileWhereItWas) {
  const RefusedRenameRow& row = GetParam();
  folder_.AddFile("a");
  folder_.AddFile("b");
  folder_.AddFolderW(L"sub");
  EXPECT_EQ(files_.Rename(folder_.Path(row.from), folder_.Path(row.to)).failure, row.failure);
  EXPECT_EQ(folder_.Names(), (std::set<std::string>{"a", "b", "sub"}));
  EXPECT_TRUE(folder_.WideNames(L"sub").empty());
}

INSTANTIATE_TEST_SUITE_P(RefusedRenames, Win32RefusedRenameTest,
                         testing::Values(RefusedRenameRow{"IntoASubfolder", "a", "sub\\a"},
                                         RefusedRenameRow{"ThroughDotDot", "a", "sub\\..\\c"},
                                         RefusedRenameRow{"OutOfTheFolder", "a", "..\\a"},
                                         RefusedRenameRow{"ToADotName", "a", ".."},
                                         RefusedRenameRow{"ToADriveRelativeName", "a", "C:a"},
                                         RefusedRenameRow{"FromAWildcard", "?", "c",
                                                          conversion::RenameFailure::kRefused},
                                         RefusedRenameRow{"ToAWildcard", "a", "c?"},
                                         RefusedRenameRow{"ToAControlCharacter", "a", "c\x01"},
                                         RefusedRenameRow{"OverAnExistingFile", "a", "b",
                                                          conversion::RenameFailure::kTargetTaken}),
                         [](const auto& info) { return std::string(info.param.name); });

// The system trims a trailing dot and matches short names too; only the entry
// of exactly the name asked for is that file.
TEST_F(Win32FileSystemTest, NamesAnExistingFileOnlyByItsOwnName) {
  folder_.AddFileW(L"file");
  folder_.AddFileW(L"long name.text");
  EXPECT_TRUE(files_.NamesExistingFile(folder_.Path("file")));
  EXPECT_FALSE(files_.NamesExistingFile(folder_.Path("file.")));
  wchar_t short_path[MAX_PATH];
  ASSERT_NE(GetShortPathNameW(folder_.WidePath(L"long name.text").c_str(), short_path, MAX_PATH),
            0u);
  const std::optional<std::string> short_text = platform::ToAnsiExact(short_path);
  ASSERT_TRUE(short_text.has_value());
  ASSERT_NE(*short_text, folder_.Path("long name.text"));
  EXPECT_FALSE(files_.NamesExistingFile(*short_text));
}

// A folder with no exact path is reached by its short path, which names it
// and not its look-alike.
TEST_F(Win32FileSystemTest, AFolderWithoutAnExactPathIsReachedByItsShortPath) {
  folder_.AddFolderW(L"Caf\u00E9");
  folder_.AddFolderW(L"Cafe");
  folder_.AddFileW(L"Caf\u00E9\\\u00E8-accented");
  folder_.AddFileW(L"Caf\u00E9\\accented.txt");
  folder_.AddFileW(L"Cafe\\plain.txt");
  const std::optional<std::string> path = platform::ExactFolderPath(folder_.WidePath(L"Caf\u00E9"));
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(ListFiles(files_, *path + "\\"), (Strings{"?-accented", "accented.txt"}));
  EXPECT_EQ(platform::ExactFolderPath(folder_.WidePath(L"Cafe")), folder_.Path("Cafe"));
  // Gone, it has no short path either.
  EXPECT_EQ(platform::ExactFolderPath(folder_.WidePath(L"Caf\u00E8")), std::nullopt);
}

// Each row: bytes, a code page, and whether they are one bare name there.
// Code page 932 is Japanese Shift-JIS, where 0x83 leads a two-byte character
// and 0x5C ('\' alone) may trail it: "\x83\x5C" is the katakana letter SO.
struct BareNameRow {
  const char* name;
  std::string_view bytes;
  unsigned code_page;
  bool bare;
};

class Win32BareNameTest : public testing::TestWithParam<BareNameRow> {};

TEST_P(Win32BareNameTest, WalksDoubleByteCharactersWhole) {
  const BareNameRow& row = GetParam();
  EXPECT_EQ(platform::IsBareName(row.bytes, row.code_page), row.bare);
}

INSTANTIATE_TEST_SUITE_P(
    BareNames, Win32BareNameTest,
    testing::Values(BareNameRow{"KatakanaSoWithATrailBackslash", "\x83\x5Cx.txt", 932, true},
                    // What the rule makes of it: 0xC3 is a one-byte character, and
                    // the trail byte is left a '\' of its own.
                    BareNameRow{"TheRulesFormOfIt", "\xC3\x5Cx.txt", 932, false},
                    BareNameRow{"LeadByteAtTheEnd", "x\x83", 932, false},
                    BareNameRow{"LeadByteWithoutATrailByte", "\x83 x", 932, false},
                    BareNameRow{"OneByteCharactersIn1251", "\x83\x5Cx.txt", 1251, false},
                    BareNameRow{"DosName", "\x8F\xA0.txt", 1251, true},
                    BareNameRow{"ShownName", "Caf?.txt", 1251, true},
                    BareNameRow{"Slash", "a/b", 1251, false},
                    BareNameRow{"Colon", "C:a", 1251, false},
                    BareNameRow{"Nul", std::string_view("a\0b", 3), 1251, false},
                    BareNameRow{"Empty", "", 1251, false}, BareNameRow{"Dot", ".", 1251, false},
                    BareNameRow{"DotDot", "..", 1251, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Win32AnsiText, ConvertsExactlyInADoubleByteCodePage) {
  const std::string so = "\x83\x5Cx.txt";
  EXPECT_EQ(platform::ToAnsiExact(L"\u30BDx.txt", 932), so);
  EXPECT_EQ(platform::ToWideExact(so, 932), L"\u30BDx.txt");
  EXPECT_EQ(conversion::ConvertName(so), "\xC3\x5Cx.txt");
  const std::string path = "C:\\d\\" + so;
  EXPECT_EQ(platform::NameStart(path, 932), 5u);
  EXPECT_EQ(platform::NameStart(path, 1251), 7u);
  EXPECT_EQ(platform::ToAnsiExact(L"\u00E9", 932), std::nullopt);
  EXPECT_EQ(platform::ToAnsiShown(L"\u30BD\u00E9", 932), "\x83\x5C?");
}

// Each row: a name in the program's code page and its new name, under a
// system's ANSI code page. Where that lacks Cyrillic letters the program's
// bytes are UTF-8.
struct AnsiNameRow {
  const char* name;
  unsigned ansi_code_page;
  unsigned program_code_page;
  std::string_view disk_name;
  std::optional<std::string_view> new_name;
};

class Win32SystemNameRuleTest : public testing::TestWithParam<AnsiNameRow> {};

TEST_P(Win32SystemNameRuleTest, ChangesOnlyDosNamesIntoTheirWords) {
  const AnsiNameRow& row = GetParam();
  const platform::AnsiNameText name_text(row.ansi_code_page, row.program_code_page);
  const conversion::TextNameRule rule(name_text);
  const std::optional<std::string> new_name = rule.NewName(row.disk_name);
  if (row.new_name) {
    EXPECT_EQ(new_name, std::string(*row.new_name));
  } else {
    EXPECT_EQ(new_name, std::nullopt);
  }
}

// Договор.doc in Windows-1251 and in UTF-8.
constexpr std::string_view kDogovor1251 = "\xC4\xEE\xE3\xEE\xE2\xEE\xF0.doc";
constexpr std::string_view kDogovorUtf8 =
    "\xD0\x94\xD0\xBE\xD0\xB3\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x80.doc";

INSTANTIATE_TEST_SUITE_P(
    AnsiNames, Win32SystemNameRuleTest,
    testing::Values(
        // Under Windows-1251: the DOS bytes of Договор, MIK and Russian DOS.
        AnsiNameRow{"CyrillicMikName", 1251, 1251, "\x84\xAE\xA3\xAE\xA2\xAE\xB0.doc",
                    kDogovor1251},
        AnsiNameRow{"CyrillicRussianDosName", 1251, 1251, "\x84\xAE\xA3\xAE\xA2\xAE\xE0.doc",
                    kDogovor1251},
        // Отчёт №5 «Итог».doc, Ёлка — 2024.txt, інфо.txt, Њива.jpg: already right.
        AnsiNameRow{"CyrillicSigns", 1251, 1251,
                    "\xCE\xF2\xF7\xB8\xF2 \xB9" "5 \xAB\xC8\xF2\xEE\xE3\xBB.doc", std::nullopt},
        AnsiNameRow{"CyrillicDash", 1251, 1251, "\xA8\xEB\xEA\xE0 \x97 2024.txt", std::nullopt},
        AnsiNameRow{"Ukrainian", 1251, 1251, "\xB3\xED\xF4\xEE.txt", std::nullopt},
        AnsiNameRow{"Serbian", 1251, 1251, "\x8C\xE8\xE2\xE0.jpg", std::nullopt},
        AnsiNameRow{"CyrillicConvertedName", 1251, 1251, kDogovor1251, std::nullopt},
        // Under Windows-1252 the program's bytes are UTF-8: „®Ј®ў®°.doc read
        // there is „®£®¢®°.doc; Работа with 0x90, undefined there, as U+0090.
        AnsiNameRow{"WesternDosName", 1252, CP_UTF8,
                    "\xE2\x80\x9E\xC2\xAE\xC2\xA3\xC2\xAE\xC2\xA2\xC2\xAE\xC2\xB0.doc",
                    kDogovorUtf8},
        AnsiNameRow{"WesternDosNameWithAnUndefinedByte", 1252, CP_UTF8,
                    "\xC2\x90\xC2\xA0\xC2\xA1\xC2\xAE\xC2\xB2\xC2\xA0.txt",
                    "\xD0\xA0\xD0\xB0\xD0\xB1\xD0\xBE\xD1\x82\xD0\xB0.txt"},
        // Smith’s report.txt, £5 invoice.txt, © 2020 notes.txt, Übersicht – März.txt,
        // ééà.xls, café.txt, Äîì.txt (Windows-1251's bytes of Дом, read as Western).
        AnsiNameRow{"WesternApostrophe", 1252, CP_UTF8, "Smith\xE2\x80\x99s report.txt",
                    std::nullopt},
        AnsiNameRow{"WesternPound", 1252, CP_UTF8, "\xC2\xA3" "5 invoice.txt", std::nullopt},
        AnsiNameRow{"WesternCopyright", 1252, CP_UTF8, "\xC2\xA9 2020 notes.txt", std::nullopt},
        AnsiNameRow{"WesternUmlautsAndDash", 1252, CP_UTF8,
                    "\xC3\x9C" "bersicht \xE2\x80\x93 M\xC3\xA4rz.txt", std::nullopt},
        AnsiNameRow{"WesternAccentsOnly", 1252, CP_UTF8, "\xC3\xA9\xC3\xA9\xC3\xA0.xls",
                    std::nullopt},
        AnsiNameRow{"WesternAccentedName", 1252, CP_UTF8, "caf\xC3\xA9.txt", std::nullopt},
        AnsiNameRow{"WesternNameOfWindowsBytes", 1252, CP_UTF8, "\xC3\x84\xC3\xAE\xC3\xAC.txt",
                    std::nullopt},
        // "Привет.txt" has no Windows-1252 bytes: no DOS program wrote it.
        AnsiNameRow{"CyrillicNameOnAWesternSystem", 1252, CP_UTF8,
                    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt", std::nullopt},
        // Central European: „®Ł®˘®°.doc.
        AnsiNameRow{"CentralEuropeanDosName", 1250, CP_UTF8,
                    "\xE2\x80\x9E\xC2\xAE\xC5\x81\xC2\xAE\xCB\x98\xC2\xAE\xC2\xB0.doc",
                    kDogovorUtf8},
        // Shift-JIS spells Cyrillic letters, so the program keeps its bytes:
        // Договор's DOS bytes there are box drawing and half-width kana.
        AnsiNameRow{"JapaneseDosName", 932, 932, "\x84\xAE\xA3\xAE\xA2\xAE\xB0.doc",
                    "\x84\x44\x84\x80\x84\x73\x84\x80\x84\x72\x84\x80\x84\x82.doc"},
        // Дом.txt, 東京.txt, テスト.txt, 資料.docx in Shift-JIS; 北京.txt in GBK;
        // 한국어.txt in Unified Hangul.
        AnsiNameRow{"JapaneseCyrillic", 932, 932, "\x84\x44\x84\x80\x84\x7D.txt", std::nullopt},
        AnsiNameRow{"JapaneseKanji", 932, 932, "\x93\x8C\x8B\x9E.txt", std::nullopt},
        AnsiNameRow{"JapaneseKatakana", 932, 932, "\x83\x65\x83\x58\x83\x67.txt", std::nullopt},
        AnsiNameRow{"JapaneseKanjiPair", 932, 932, "\x8E\x91\x97\xBF.docx", std::nullopt},
        AnsiNameRow{"ChineseName", 936, 936, "\xB1\xB1\xBE\xA9.txt", std::nullopt},
        AnsiNameRow{"KoreanName", 949, 949, "\xC7\xD1\xB1\xB9\xBE\xEE.txt", std::nullopt},
        AnsiNameRow{"AsciiName", 1252, CP_UTF8, "plain.txt", std::nullopt},
        // Under UTF-8 as the ANSI code page no DOS byte reaches a name as
        // itself, and "Дом.txt" is no DOS name.
        AnsiNameRow{"Utf8System", CP_UTF8, CP_UTF8, "\xD0\x94\xD0\xBE\xD0\xBC.txt", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Each row: a path in the program's bytes and how the wide calls take it.
struct WidePathRow {
  const char* name;
  const char* path;
  const wchar_t* wide;
};

class Win32WidePathTest : public testing::TestWithParam<WidePathRow> {};

TEST_P(Win32WidePathTest, TakesAFullPathAsItStands) {
  EXPECT_EQ(platform::ToWidePath(GetParam().path), std::wstring(GetParam().wide));
}

INSTANTIATE_TEST_SUITE_P(
    WidePaths, Win32WidePathTest,
    testing::Values(WidePathRow{"Drive", "C:\\pick\\abc.\\*.*", L"\\\\?\\C:\\pick\\abc.\\*.*"},
                    WidePathRow{"DriveRoot", "C:\\", L"\\\\?\\C:\\"},
                    WidePathRow{"Share", "\\\\server\\share\\a \\",
                                L"\\\\?\\UNC\\server\\share\\a \\"},
                    WidePathRow{"CyrillicName", "C:\\\xCF\xE0\\", L"\\\\?\\C:\\\u041F\u0430\\"},
                    // Only the system's own reading resolves these.
                    WidePathRow{"Relative", "*.*", L"*.*"},
                    WidePathRow{"DriveRelative", "C:a", L"C:a"},
                    WidePathRow{"DotDot", "C:\\a\\..\\b\\", L"C:\\a\\..\\b\\"},
                    WidePathRow{"Slash", "C:/a/", L"C:/a/"},
                    WidePathRow{"Marked", "\\\\?\\C:\\a", L"\\\\?\\C:\\a"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file in a folder named with a trailing dot, beside the folder without it,
// and a folder past MAX_PATH: each is listed and its file renamed there.
TEST_F(Win32FileSystemTest, AFolderIsReachedByItsPathAsItStands) {
  folder_.AddFolderW(L"abc");
  folder_.AddFolderW(L"abc.");
  folder_.AddFileW(L"abc\\\u040F\u00A0.txt");
  folder_.AddFileW(L"abc.\\\u040F\u00A0.txt");
  std::wstring deep = L"abc.";
  while (folder_.WidePath(deep).size() <= MAX_PATH) {
    deep += L"\\" + std::wstring(60, L'd');
    folder_.AddFolderW(deep);
  }
  folder_.AddFileW(deep + L"\\\u040F\u00A0.txt");
  for (const std::wstring& chosen : {std::wstring(L"abc."), deep}) {
    const std::string text = *platform::ToAnsiExact(folder_.WidePath(chosen) + L"\\");
    EXPECT_EQ(ListFiles(files_, text), Strings{"\x8F\xA0.txt"});
    EXPECT_TRUE(files_.Rename(text + "\x8F\xA0.txt", text + "\xCF\xE0.txt"));
    EXPECT_EQ(ListFiles(files_, text), (Strings{"\xCF\xE0.txt"}));
  }
  EXPECT_EQ(folder_.WideNames(L"abc"), std::set<std::wstring>{L"\u040F\u00A0.txt"});
}

}  // namespace
