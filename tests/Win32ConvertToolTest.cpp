// The console program under Windows-1251 as the ANSI code page: what it shows
// when its output is a file (UTF-8), what it renames, and what it leaves.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Win32Folder.h"

namespace {

using testing_support::Folder;

struct Outcome {
  DWORD status = 0;
  std::string out;
  std::string err;
};

std::wstring WideOf(const std::string& ansi) {
  std::wstring wide(ansi.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                  wide.data(), static_cast<int>(wide.size())));
  return wide;
}

// The program beside this test in the build: tools\zamblix-convert.
std::wstring ProgramPath() {
  wchar_t own[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::wstring path(own, length);
  path.resize(path.find_last_of(L'\\'));  // the tests' folder
  path.resize(path.find_last_of(L'\\'));  // the build's
  return path + L"\\tools\\zamblix-convert\\zamblix-convert-x86_64.exe";
}

std::string ReadAll(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  std::string contents;
  if (file == INVALID_HANDLE_VALUE) return contents;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    contents.append(buffer, read);
  }
  CloseHandle(file);
  return contents;
}

// Runs the program with arguments (ANSI), its output in files of work.
Outcome RunProgram(const std::vector<std::string>& arguments, const Folder& work) {
  std::wstring command = L"\"" + ProgramPath() + L"\"";
  for (const std::string& argument : arguments) {
    // Backslashes before the closing quote are doubled, or the last one
    // would escape it.
    std::wstring quoted = WideOf(argument);
    const std::size_t kept = quoted.find_last_not_of(L'\\') + 1;
    quoted.append(quoted.size() - kept, L'\\');
    command += L" \"" + quoted + L"\"";
  }
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  const std::wstring out_path = work.WidePath(L"out");
  const std::wstring err_path = work.WidePath(L"err");
  const HANDLE out = CreateFileW(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                 CREATE_ALWAYS, 0, nullptr);
  const HANDLE err = CreateFileW(err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                 CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process = {};
  Outcome outcome;
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                     nullptr, &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &outcome.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    ADD_FAILURE() << "cannot start the program: error " << GetLastError();
  }
  CloseHandle(out);
  CloseHandle(err);
  outcome.out = ReadAll(out_path);
  outcome.err = ReadAll(err_path);
  return outcome;
}

// In Windows-1251: DOS (MIK) bytes and what they become.
const std::string kLetterDos = "\x8F\xA8\xB1\xAC\xAE.txt";  // Писмо.txt
const std::string kLetter = "\xCF\xE8\xF1\xEC\xEE.txt";
const std::string kArchiveDos = "\x80\xB0\xB5\xA8\xA2";  // Архив
const std::string kArchive = "\xC0\xF0\xF5\xE8\xE2";

class Win32ConvertToolTest : public testing::Test {
 protected:
  void SetUp() override {
    tree_.AddFile(kLetterDos, "letter");
    tree_.AddFile("plain.txt");
    ASSERT_TRUE(CreateDirectoryA(tree_.Path(kArchiveDos).c_str(), nullptr));
    tree_.AddFile(kArchiveDos + "\\" + kLetterDos, "inside");
  }

  std::set<std::string> Names(const std::string& folder = "") const { return tree_.Names(folder); }

  Folder work_;
  Folder tree_;
};

TEST_F(Win32ConvertToolTest, DryRunShowsTheNewNamesAsUtf8AndRenamesNothing) {
  const Outcome outcome = RunProgram({"-r", tree_.Text()}, work_);

  EXPECT_EQ(outcome.status, 0u) << outcome.err;
  EXPECT_NE(outcome.out.find("Писмо.txt\n"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("\\Архив\n"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("3 names would change, 1 stays, 0 would be left\n"), std::string::npos)
      << outcome.out;
  EXPECT_EQ(Names(), (std::set<std::string>{kLetterDos, "plain.txt", kArchiveDos}));
  EXPECT_EQ(Names(kArchiveDos + "\\"), std::set<std::string>{kLetterDos});
}

// Told to, output to a file is in the console's code page, as cmd's own
// programs write it (the OEM one, CP866, with no console): more reads it.
TEST_F(Win32ConvertToolTest, EncodingConsoleWritesTheConsolesCodePage) {
  const Outcome outcome = RunProgram({"--encoding", "console", "-r", tree_.Text()}, work_);
  EXPECT_EQ(outcome.status, 0u) << outcome.err;
  EXPECT_NE(outcome.out.find("\x8F\xA8\xE1\xAC\xAE.txt\n"), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.out.find("Писмо.txt"), std::string::npos) << outcome.out;
}

// Names with characters the system's code page lacks never held DOS bytes:
// they stay, and are counted with the rest.
TEST_F(Win32ConvertToolTest, EveryNameIsCountedThoseTheCodePageCannotSpellToo) {
  Folder folder;
  folder.AddFileW(L"\u00E9\u00E9\u00E0.xls");  // ééà.xls
  folder.AddFileW(L"\u6771\u4EAC.txt");         // 東京.txt
  folder.AddFile("plain.txt");
  const Outcome outcome = RunProgram({folder.Text()}, work_);
  EXPECT_EQ(outcome.status, 0u) << outcome.err;
  EXPECT_NE(outcome.out.find("0 names would change, 3 stay, 0 would be left\n"), std::string::npos)
      << outcome.out;
}

// The help names the program as it was started, as the zip ships it.
TEST_F(Win32ConvertToolTest, HelpNamesTheProgramAsItWasStarted) {
  const Outcome outcome = RunProgram({"--help"}, work_);
  EXPECT_EQ(outcome.status, 0u);
  EXPECT_EQ(outcome.out.rfind("Usage: zamblix-convert-x86_64.exe [OPTION]... PATH...\n", 0), 0u)
      << outcome.out;
}

TEST_F(Win32ConvertToolTest, ApplyConvertsFilesAndFoldersAndUndoPutsThemBack) {
  const std::string log = work_.Path("run.log");
  const Outcome outcome = RunProgram({"--apply", "-r", "--log", log, tree_.Text()}, work_);

  EXPECT_EQ(outcome.status, 0u) << outcome.err;
  EXPECT_EQ(Names(), (std::set<std::string>{kLetter, "plain.txt", kArchive}));
  EXPECT_EQ(Names(kArchive + "\\"), std::set<std::string>{kLetter});
  EXPECT_EQ(tree_.Contents(kArchive + "\\" + kLetter), "inside");

  const Outcome undo = RunProgram({"--apply", "--undo", log}, work_);
  EXPECT_EQ(undo.status, 0u) << undo.err;
  EXPECT_EQ(Names(), (std::set<std::string>{kLetterDos, "plain.txt", kArchiveDos}));
  EXPECT_EQ(Names(kArchiveDos + "\\"), std::set<std::string>{kLetterDos});
}

// The log keeps a path's backslashes single, as Windows writes it, and a log
// saved again with CR LF line ends, as Notepad does, still undoes the run.
TEST_F(Win32ConvertToolTest, TheLogKeepsPathsAsTheyAreAndUndoesWhenSavedWithCrLf) {
  const std::string log = work_.Path("run.log");
  const Outcome outcome = RunProgram({"--apply", "-r", "--log", log, tree_.Text()}, work_);
  ASSERT_EQ(outcome.status, 0u) << outcome.err;

  const std::string written = ReadAll(work_.WidePath(L"run.log"));
  EXPECT_NE(written.find("\\Писмо.txt\t"), std::string::npos) << written;  // and which file
  std::string with_cr_lf;
  for (std::size_t start = 0; start < written.size();) {
    const std::size_t end = std::min(written.find('\n', start), written.size());
    const std::string line = written.substr(start, end - start);
    if (!line.starts_with('#')) EXPECT_EQ(line.find("\\\\"), std::string::npos) << line;
    with_cr_lf += line + "\r\n";
    start = end + 1;
  }
  std::ofstream(log, std::ios::binary | std::ios::trunc) << with_cr_lf;

  const Outcome undo = RunProgram({"--apply", "--undo", log}, work_);
  EXPECT_EQ(undo.status, 0u) << undo.err;
  EXPECT_EQ(Names(), (std::set<std::string>{kLetterDos, "plain.txt", kArchiveDos}));
  EXPECT_EQ(Names(kArchiveDos + "\\"), std::set<std::string>{kLetterDos});
}

// Windows compares names without letter case: a new name taken in another
// case is taken too.
TEST_F(Win32ConvertToolTest, TakenTargetIsLeftAndListedWithExitStatusOne) {
  tree_.AddFile("\xEF\xE8\xF1\xEC\xEE.TXT", "modern");  // писмо.TXT
  for (const bool apply : {false, true}) {
    SCOPED_TRACE(apply ? "--apply" : "dry run");
    const Outcome outcome = RunProgram(apply ? std::vector<std::string>{"--apply", tree_.Text()}
                                             : std::vector<std::string>{tree_.Text()},
                                       work_);
    EXPECT_EQ(outcome.status, 1u);
    EXPECT_NE(outcome.err.find("Писмо.txt: the new name is taken\n"), std::string::npos)
        << outcome.err;
  }
  EXPECT_EQ(tree_.Contents(kLetterDos), "letter");
  EXPECT_EQ(tree_.Contents("\xEF\xE8\xF1\xEC\xEE.TXT"), "modern");
}

// On a console, names go through the console's own wide output, so Cyrillic
// names read right whatever the console's code page; here one without them.
TEST_F(Win32ConvertToolTest, OnAConsoleNamesAreWrittenAsWideText) {
  FreeConsole();
  if (!AllocConsole()) GTEST_SKIP() << "no console can be made here: error " << GetLastError();
  SetConsoleOutputCP(437);
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  const HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherited, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(screen, INVALID_HANDLE_VALUE);
  std::wstring command = L"\"" + ProgramPath() + L"\" \"" + WideOf(tree_.Path(kLetterDos)) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = screen;
  startup.hStdError = screen;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &process));
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  CONSOLE_SCREEN_BUFFER_INFO buffer;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(screen, &buffer));
  std::wstring shown(static_cast<std::size_t>(buffer.dwSize.X) * (buffer.dwCursorPosition.Y + 1),
                     L' ');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(screen, shown.data(), static_cast<DWORD>(shown.size()), {0, 0},
                              &read);
  shown.resize(read);
  CloseHandle(screen);
  FreeConsole();
  EXPECT_NE(shown.find(L"Писмо.txt"), std::wstring::npos);
  EXPECT_NE(shown.find(L"1 name would change, 0 stay, 0 would be left"), std::wstring::npos);
}

TEST_F(Win32ConvertToolTest, DeviceOrMissingPathIsOneLineAndExitStatusTwo) {
  for (const std::string& path : {std::string("NUL"), tree_.Path("missing")}) {
    const Outcome outcome = RunProgram({"--apply", tree_.Text(), path}, work_);
    EXPECT_EQ(outcome.status, 2u) << path;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  }
  EXPECT_EQ(Names(), (std::set<std::string>{kLetterDos, "plain.txt", kArchiveDos}));
}

}  // namespace
