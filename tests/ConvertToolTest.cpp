// zamblix-convert as a user runs it, over real temporary trees: what it shows,
// what it renames, what it leaves and says, and what --undo puts back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "EscapedText.h"
#include "NameTable.h"
#include "TempFolder.h"

namespace {

using testing_support::TempFolder;
using Strings = std::vector<std::string>;

// DOS (MIK) bytes of words the naming rule reads as Bulgarian, and their UTF-8.
const std::string kContract = "\x84\xAE\xA3\xAE\xA2\xAE\xB0";           // Договор
const std::string kBill = "\x91\xAC\xA5\xB2\xAA\xA0";                   // Сметка
const std::string kLetter = "\x8F\xA8\xB1\xAC\xAE";                     // Писмо
const std::string kInvoice = "\x94\xA0\xAA\xB2\xB3\xB0\xA0";            // Фактура
const std::string kReport = "\x8E\xB2\xB7\xA5\xB2";                     // Отчет
const std::string kArchive = "\x80\xB0\xB5\xA8\xA2";                    // Архив
const std::string kDocuments = "\x84\xAE\xAA\xB3\xAC\xA5\xAD\xB2\xA8";  // Документи

struct Outcome {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts the program with arguments, its output in files of work; as_user,
// when not -1, is the user it runs as, and program the copy it runs.
pid_t Start(const Strings& arguments, const std::string& work, uid_t as_user = -1,
            const char* program = ZAMBLIX_CONVERT) {
  const pid_t child = fork();
  if (child != 0) return child;
  const int out = open((work + "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open((work + "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, STDOUT_FILENO);
  dup2(err, STDERR_FILENO);
  if (as_user != static_cast<uid_t>(-1) && (setgid(as_user) != 0 || setuid(as_user) != 0))
    _exit(99);
  std::vector<char*> argv = {const_cast<char*>(program)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(program, argv.data());
  _exit(98);
}

Outcome Finish(pid_t child, const std::string& work) {
  int status = 0;
  waitpid(child, &status, 0);
  Outcome outcome;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.out = Contents(work + "out");
  outcome.err = Contents(work + "err");
  return outcome;
}

// Every entry below a folder, by its path relative to it, with its inode: a
// rename keeps the inode, anything else would not.
std::map<std::string, ino_t> Tree(const std::string& root) {
  std::map<std::string, ino_t> tree;
  namespace fs = std::filesystem;
  std::error_code error;
  for (fs::recursive_directory_iterator
           it(root, fs::directory_options::skip_permission_denied, error),
       end;
       it != end; it.increment(error)) {
    struct stat own;
    if (lstat(it->path().c_str(), &own) == 0) {
      tree[it->path().lexically_relative(root).string()] = own.st_ino;
    }
  }
  return tree;
}

class ConvertToolTest : public testing::Test {
 protected:
  Outcome Run(const Strings& arguments) {
    return Finish(Start(arguments, work_.Text()), work_.Text());
  }
  // Runs the program as another user, from a copy in a folder anybody may
  // enter: the build's own folder may be out of that user's reach, as in a
  // checkout in root's home.
  Outcome RunAs(uid_t user, const Strings& arguments) {
    const testing_support::TempFolder reachable;
    const std::string program = reachable.Path("zamblix-convert");
    std::filesystem::copy_file(ZAMBLIX_CONVERT, program);
    chmod(reachable.Path("").c_str(), 0755);
    return Finish(Start(arguments, work_.Text(), user, program.c_str()), work_.Text());
  }
  std::string Path(const std::string& relative) const { return tree_.Path(relative); }
  void AddFolder(const std::string& relative) const {
    ASSERT_EQ(mkdir(Path(relative).c_str(), 0755), 0) << relative;
  }
  void AddFile(const std::string& relative, const std::string& contents = "") const {
    std::ofstream out(Path(relative), std::ios::binary);
    ASSERT_TRUE(out) << relative;
    out << contents;
  }
  // A tree of DOS names at every depth, folders among them, beside modern
  // names that must stay; the paths every entry ends with.
  std::map<std::string, std::string> AddMixedTree() const {
    AddFolder(kArchive);
    AddFolder(kArchive + "/" + kDocuments);
    AddFolder(kArchive + "/" + kDocuments + "/2023");
    AddFolder("Проекты");
    AddFile(kContract + ".doc", "contract");
    AddFile("readme.txt");
    AddFile(kArchive + "/" + kBill + ".xls");
    AddFile(kArchive + "/Café.txt");
    AddFile(kArchive + "/" + kDocuments + "/" + kLetter + ".txt");
    AddFile(kArchive + "/" + kDocuments + "/Привет.txt");
    AddFile(kArchive + "/" + kDocuments + "/2023/" + kInvoice + " 7.txt");
    AddFile("Проекты/" + kReport + ".txt");
    AddFile("Проекты/Отчёт №5.doc");
    return {{"Архив", kArchive},
            {"Архив/Документи", kArchive + "/" + kDocuments},
            {"Архив/Документи/2023", kArchive + "/" + kDocuments + "/2023"},
            {"Проекты", "Проекты"},
            {"Договор.doc", kContract + ".doc"},
            {"readme.txt", "readme.txt"},
            {"Архив/Сметка.xls", kArchive + "/" + kBill + ".xls"},
            {"Архив/Café.txt", kArchive + "/Café.txt"},
            {"Архив/Документи/Писмо.txt", kArchive + "/" + kDocuments + "/" + kLetter + ".txt"},
            {"Архив/Документи/Привет.txt", kArchive + "/" + kDocuments + "/Привет.txt"},
            {"Архив/Документи/2023/Фактура 7.txt",
             kArchive + "/" + kDocuments + "/2023/" + kInvoice + " 7.txt"},
            {"Проекты/Отчет.txt", "Проекты/" + kReport + ".txt"},
            {"Проекты/Отчёт №5.doc", "Проекты/Отчёт №5.doc"}};
  }
  // What Tree should hold after a run that gave each entry its new path.
  static std::map<std::string, ino_t> Renamed(const std::map<std::string, ino_t>& before,
                                              const std::map<std::string, std::string>& paths) {
    std::map<std::string, ino_t> after;
    for (const auto& [new_path, old_path] : paths) after[new_path] = before.at(old_path);
    return after;
  }

  TempFolder work_;  // the program's output, and logs
  TempFolder tree_;  // the tree it converts
};

TEST_F(ConvertToolTest, DryRunShowsEveryChangeAndChangesNothingOnDisk) {
  AddMixedTree();
  const auto before = Tree(tree_.Text());

  const Outcome outcome = Run({"-r", tree_.Text()});

  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(Tree(tree_.Text()), before);
  const std::string root = tree_.Text();
  const std::string documents =
      root + "\\x80\\xB0\\xB5\\xA8\\xA2/\\x84\\xAE\\xAA\\xB3\\xAC\\xA5\\xAD\\xB2\\xA8/";
  // Each folder after its contents, so a path shows the folders above as they are then.
  EXPECT_EQ(
      outcome.out,
      root + "\\x84\\xAE\\xA3\\xAE\\xA2\\xAE\\xB0.doc → " + root + "Договор.doc\n" + root +
          "\\x80\\xB0\\xB5\\xA8\\xA2/\\x91\\xAC\\xA5\\xB2\\xAA\\xA0.xls → " + root +
          "\\x80\\xB0\\xB5\\xA8\\xA2/Сметка.xls\n" + documents +
          "\\x8F\\xA8\\xB1\\xAC\\xAE.txt → " + documents + "Писмо.txt\n" + documents +
          "2023/\\x94\\xA0\\xAA\\xB2\\xB3\\xB0\\xA0 7.txt → " + documents + "2023/Фактура 7.txt\n" +
          root + "\\x80\\xB0\\xB5\\xA8\\xA2/\\x84\\xAE\\xAA\\xB3\\xAC\\xA5\\xAD\\xB2\\xA8 → " +
          root + "\\x80\\xB0\\xB5\\xA8\\xA2/Документи\n" + root + "\\x80\\xB0\\xB5\\xA8\\xA2 → " +
          root + "Архив\n" + root + "Проекты/\\x8E\\xB2\\xB7\\xA5\\xB2.txt → " + root +
          "Проекты/Отчет.txt\n" + "7 names would change, 6 stay, 0 would be left\n");
}

TEST_F(ConvertToolTest, ApplyRecursiveConvertsFilesAndFoldersAtEveryDepthAndKeepsModernNames) {
  const auto paths = AddMixedTree();
  const auto before = Tree(tree_.Text());

  const Outcome outcome = Run({"--apply", "--recursive", tree_.Text()});

  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Tree(tree_.Text()), Renamed(before, paths));
  EXPECT_EQ(Contents(Path("Договор.doc")), "contract");
  EXPECT_TRUE(outcome.out.ends_with("7 names changed, 6 stay, 0 left\n")) << outcome.out;
}

// Short DOS words follow the tree's other DOS names, even in a folder of
// their own; alone among modern names they stay.
// Without -r only the folder's own files are looked at, and the summary says
// how many subfolders were not; with -r it has nothing to say of them.
TEST_F(ConvertToolTest, WithoutRecursiveTheSummaryCountsTheSubfoldersNotLookedAt) {
  AddMixedTree();
  const Outcome flat = Run({tree_.Text()});
  EXPECT_EQ(flat.status, 0) << flat.err;
  EXPECT_TRUE(flat.out.ends_with(
      "1 name would change, 1 stays, 0 would be left; 2 subfolders not looked at (-r enters "
      "them)\n"))
      << flat.out;
  const Outcome deep = Run({"-r", tree_.Text()});
  EXPECT_EQ(deep.out.find("not looked at"), std::string::npos) << deep.out;
}

TEST_F(ConvertToolTest, ShortDosNamesFollowTheDosNamesOfTheirTree) {
  const auto mik = [](const char* text) { return testing_support::Encoded(text, "MIK"); };
  AddFolder(mik("Архив"));
  AddFile(mik("Архив") + "/" + mik("Договор за наем.doc"));
  AddFile(mik("Архив") + "/" + mik("Писмо до банката.txt"));
  AddFolder(mik("Архив") + "/2023");
  AddFile(mik("Архив") + "/2023/" + mik("Он.doc"));
  AddFile(mik("Архив") + "/2023/" + mik("СССР.jpg"));

  const Outcome outcome = Run({"--apply", "-r", tree_.Text()});

  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::set<std::string> names;
  for (const auto& [path, inode] : Tree(tree_.Text())) names.insert(path);
  EXPECT_EQ(names, (std::set<std::string>{"Архив", "Архив/Договор за наем.doc",
                                          "Архив/Писмо до банката.txt", "Архив/2023",
                                          "Архив/2023/Он.doc", "Архив/2023/СССР.jpg"}));

  const TempFolder modern;
  for (const char* name : {"Отчёт.doc", "Привет.txt", "Итоги года.xls"}) {
    std::ofstream(modern.Path(name)) << "";
  }
  std::ofstream(modern.Path(mik("Он.doc"))) << "";
  const Outcome alone = Run({"--apply", modern.Text()});
  EXPECT_TRUE(std::filesystem::exists(modern.Path(mik("Он.doc"))));
  // Left, and said, with the words it may be.
  EXPECT_EQ(alone.status, 1);
  EXPECT_EQ(alone.err, "zamblix-convert: left " + modern.Text() + "\\x8E\\xAD.doc as it is: " +
                           "a DOS name, not certain, of " + modern.Text() + "Он.doc\n");
}

// A tree 300 folders deep, its paths past 6,000 bytes, far beyond the 4,096
// a path may have: each folder is reached from the one above, so the DOS
// names at the bottom are converted, and a dry run sees them all.
TEST_F(ConvertToolTest, ATreeDeeperThanAPathMayBeLongIsConvertedToTheBottom) {
  constexpr int kDepth = 300;
  const std::string level = "level-of-the-tree-";  // with three digits, 21 bytes a folder
  // Makes, or walks down to, the folder at depth, from the tree's own folder.
  const auto descend = [&](int depth, bool make) {
    int folder = open(tree_.Text().c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < depth && folder >= 0; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%s%03d", level.c_str(), i);
      if (make) mkdirat(folder, name, 0755);
      const int below = openat(folder, name, O_RDONLY | O_DIRECTORY);
      close(folder);
      folder = below;
    }
    return folder;
  };
  const int bottom = descend(kDepth, true);
  ASSERT_GE(bottom, 0);
  close(openat(bottom, kContract.c_str(), O_CREAT | O_WRONLY, 0644));
  close(bottom);

  const Outcome dry = Run({"-r", tree_.Text()});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_TRUE(dry.out.ends_with("1 name would change, 300 stay, 0 would be left\n")) << dry.err;

  const Outcome outcome = Run({"--apply", "-r", tree_.Text()});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const int converted = descend(kDepth, false);
  ASSERT_GE(converted, 0);
  struct stat own;
  EXPECT_EQ(fstatat(converted, "Договор", &own, AT_SYMLINK_NOFOLLOW), 0);
  EXPECT_NE(fstatat(converted, kContract.c_str(), &own, AT_SYMLINK_NOFOLLOW), 0);
  close(converted);
}

// --explain says, for names of five kinds, what each reading scored and what
// became of the name and why, and renames nothing.
TEST_F(ConvertToolTest, ExplainSaysWhyEachNameChangesOrStays) {
  AddFile(kContract + ".doc");
  const auto before = Tree(tree_.Text());
  const Outcome outcome =
      Run({"--explain", Path(kContract + ".doc"), "Отчёт №5.doc", "\x8E\xAD.doc", "ééà.xls",
           "plain.txt"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Tree(tree_.Text()), before);
  const std::string& out = outcome.out;
  const auto has = [&](const std::string& line) {
    return out.find(line) != std::string::npos;
  };
  EXPECT_TRUE(has("\\x84\\xAE\\xA3\\xAE\\xA2\\xAE\\xB0.doc\n")) << out;
  EXPECT_TRUE(has("  MIK (Bulgarian DOS) raw: Договор.doc  (cost ")) << out;
  EXPECT_TRUE(has("  becomes Договор.doc: it reads clearly best, and as words\n")) << out;
  EXPECT_TRUE(has("Отчёт №5.doc\n  as it stands: Отчёт №5.doc  (cost ")) << out;
  EXPECT_TRUE(has("  stays: no DOS reading, as a character is no DOS letter in any of them\n"))
      << out;
  EXPECT_TRUE(has("  may be Он.doc, not certain (no word of three letters or more): it changes "
                  "only where its folder's other names settle it\n"))
      << out;
  EXPECT_TRUE(has("ééà.xls\n  as it stands: ééà.xls  (cost ")) << out;
  EXPECT_TRUE(has("  stays: Latin letters alone, in the case words have\n")) << out;
  EXPECT_TRUE(has("plain.txt\n  stays: plain ASCII reads the same every way\n")) << out;
  EXPECT_EQ(Run({"--explain"}).status, 2);
  EXPECT_EQ(Run({"--explain", "--apply", "x"}).status, 2);
}

// Short Russian DOS names, which the rule leaves (and says so), become their
// words when the user says the folder is CP866; names that are text stay.
TEST_F(ConvertToolTest, FromConvertsEveryNameOfThatReadingTheRuleLeft) {
  const char* const words[] = {"Ты.txt", "Яр.doc", "Он.doc"};
  for (const char* word : words) AddFile(testing_support::Encoded(word, "CP866"));
  AddFile("Привет.txt");
  AddFile("readme.txt");

  const Outcome alone = Run({"--apply", tree_.Text()});
  EXPECT_EQ(alone.status, 1);
  EXPECT_TRUE(alone.out.ends_with("0 names changed, 5 stay, 0 left, 3 of those that stay look "
                                  "legacy\n"))
      << alone.out;

  const Outcome told = Run({"--apply", "--from", "cp866", tree_.Text()});
  EXPECT_EQ(told.status, 0) << told.err;
  std::set<std::string> names;
  for (const auto& [path, inode] : Tree(tree_.Text())) names.insert(path);
  EXPECT_EQ(names, (std::set<std::string>{"Ты.txt", "Яр.doc", "Он.doc", "Привет.txt",
                                          "readme.txt"}));
  EXPECT_EQ(Run({"--from", "ebcdic", tree_.Text()}).status, 2);
}

// Without -r a folder PATH is its files; a file PATH is that file alone.
TEST_F(ConvertToolTest, WithoutRecursionOnlyTheNamedFolderFilesOrTheNamedFileChange) {
  AddMixedTree();
  const auto before = Tree(tree_.Text());

  EXPECT_EQ(Run({"--apply", tree_.Text()}).status, 0);
  auto expected = before;
  expected["Договор.doc"] = expected.extract(kContract + ".doc").mapped();
  EXPECT_EQ(Tree(tree_.Text()), expected);

  EXPECT_EQ(Run({"--apply", Path("Проекты/" + kReport + ".txt")}).status, 0);
  expected["Проекты/Отчет.txt"] = expected.extract("Проекты/" + kReport + ".txt").mapped();
  EXPECT_EQ(Tree(tree_.Text()), expected);
}

// A name whose new one is taken, by a file or by a folder, empty or not,
// keeps its name, and the run says so and why, in the dry run and for real.
TEST_F(ConvertToolTest, TakenTargetIsLeftAndListedWithExitStatusOne) {
  AddFile(kContract + ".doc", "legacy");
  AddFile("Договор.doc", "modern");
  AddFolder(kArchive);
  AddFolder("Архив");  // empty: a plain rename of a folder would replace it
  AddFile(kLetter + ".txt", "converted");
  const auto before = Tree(tree_.Text());

  for (const bool apply : {false, true}) {
    SCOPED_TRACE(apply ? "--apply" : "dry run");
    const Outcome outcome =
        Run(apply ? Strings{"--apply", "-r", tree_.Text()} : Strings{"-r", tree_.Text()});
    EXPECT_EQ(outcome.status, 1);
    const std::string left = apply ? "left " : "would be left ";
    EXPECT_EQ(outcome.err, "zamblix-convert: " + left + tree_.Text() +
                               "\\x84\\xAE\\xA3\\xAE\\xA2\\xAE\\xB0.doc → " + tree_.Text() +
                               "Договор.doc: the new name is taken\n" + "zamblix-convert: " + left +
                               tree_.Text() + "\\x80\\xB0\\xB5\\xA8\\xA2 → " + tree_.Text() +
                               "Архив: the new name is taken\n");
    EXPECT_TRUE(outcome.out.ends_with(
        std::string(apply ? "1 name changed" : "1 name would change") + ", 2 stay, 2 " +
        (apply ? "left" : "would be left") + " (2 target taken)\n"))
        << outcome.out;
  }
  auto expected = before;
  expected["Писмо.txt"] = expected.extract(kLetter + ".txt").mapped();
  EXPECT_EQ(Tree(tree_.Text()), expected);
  EXPECT_EQ(Contents(Path(kContract + ".doc")), "legacy");
  EXPECT_EQ(Contents(Path("Договор.doc")), "modern");
}

// A file that already has its new name as a second one (the user's own
// link) keeps both, and the dry run and the run say so alike.
TEST_F(ConvertToolTest, AFileUnderItsOldAndNewNameKeepsBothAndIsSaidSo) {
  AddFile(kContract + ".doc", "one file");
  ASSERT_EQ(link(Path(kContract + ".doc").c_str(), Path("Договор.doc").c_str()), 0);
  for (const bool apply : {false, true}) {
    SCOPED_TRACE(apply ? "--apply" : "dry run");
    const Outcome outcome = Run(apply ? Strings{"--apply", tree_.Text()} : Strings{tree_.Text()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "zamblix-convert: " + std::string(apply ? "left " : "would be left ") +
                               tree_.Text() + "\\x84\\xAE\\xA3\\xAE\\xA2\\xAE\\xB0.doc → " +
                               tree_.Text() +
                               "Договор.doc: one file under several names: "
                               "\\x84\\xAE\\xA3\\xAE\\xA2\\xAE\\xB0.doc, Договор.doc\n");
    EXPECT_TRUE(outcome.out.ends_with("(1 under several names)\n")) << outcome.out;
  }
  EXPECT_EQ(Contents(Path(kContract + ".doc")), "one file");
  EXPECT_EQ(Contents(Path("Договор.doc")), "one file");
}

// Two names that would become one: the raw DOS bytes of a word, a folder,
// and the same bytes as Windows wrote them (read through Windows-1251), a
// file. The file comes first; the folder, whose name comes after everything
// below it, is left, and the dry run foresees it as the real run finds it.
TEST_F(ConvertToolTest, DryRunForeseesTwoNamesBecomingOne) {
  const std::string read_through_1251 =
      "\xE2\x80\x9E\xC2\xAE\xD0\x88\xC2\xAE\xD1\x9E\xC2\xAE\xC2\xB0";  // „®Ј®ў®°
  AddFolder(kContract);
  AddFile(kContract + "/" + kLetter + ".txt");
  AddFile(read_through_1251);

  const Outcome dry = Run({"-r", tree_.Text()});
  const Outcome applied = Run({"--apply", "-r", tree_.Text()});

  const std::string left = tree_.Text() + "\\x84\\xAE\\xA3\\xAE\\xA2\\xAE\\xB0 → " + tree_.Text() +
                           "Договор: the new name is taken\n";
  EXPECT_EQ(dry.status, 1);
  EXPECT_EQ(dry.err, "zamblix-convert: would be left " + left);
  EXPECT_EQ(applied.status, 1);
  EXPECT_EQ(applied.err, "zamblix-convert: left " + left);
  EXPECT_TRUE(std::filesystem::is_regular_file(Path("Договор")));
  EXPECT_TRUE(std::filesystem::exists(Path(kContract + "/Писмо.txt")));
}

// Links are renamed as names and never followed: a link to a folder above and
// a circle of links are reported. A folder that cannot be read is reported,
// keeps what is inside, and the rest of the tree is converted. Root reads
// every folder, so there the program runs as nobody over a tree nobody owns.
TEST_F(ConvertToolTest, LinkLoopsAndAnUnreadableFolderAreReportedAndTheRestConverted) {
  constexpr uid_t kNobody = 65534;
  const bool as_root = geteuid() == 0;
  AddFolder(kArchive);
  AddFolder(kArchive + "/" + kDocuments);
  AddFile(kArchive + "/" + kDocuments + "/" + kLetter + ".txt");
  ASSERT_EQ(symlink("..", Path(kArchive + "/" + kDocuments + "/" + kReport).c_str()), 0);
  ASSERT_EQ(symlink("b", Path("a").c_str()), 0);
  ASSERT_EQ(symlink("a", Path("b").c_str()), 0);
  AddFolder("closed");
  AddFile("closed/" + kBill + ".txt");
  AddFile(kContract + ".doc");
  if (as_root) {
    for (const auto& [path, inode] : Tree(tree_.Text())) {
      ASSERT_EQ(lchown(Path(path).c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chown(tree_.Text().c_str(), kNobody, kNobody), 0);
  }
  const auto before = Tree(tree_.Text());
  ASSERT_EQ(chmod(Path("closed").c_str(), 0), 0);

  const Strings arguments = {"--apply", "-r", tree_.Text()};
  const Outcome outcome = as_root ? RunAs(kNobody, arguments) : Run(arguments);
  chmod(Path("closed").c_str(), 0755);

  EXPECT_EQ(outcome.status, 1);
  const std::string documents =
      tree_.Text() + "\\x80\\xB0\\xB5\\xA8\\xA2/\\x84\\xAE\\xAA\\xB3\\xAC\\xA5\\xAD\\xB2\\xA8/";
  EXPECT_EQ(outcome.err,
            "zamblix-convert: not followed " + tree_.Text() + "a: a loop of symbolic links\n" +
                "zamblix-convert: not followed " + tree_.Text() + "b: a loop of symbolic links\n" +
                "zamblix-convert: cannot read " + tree_.Text() + "closed/: no permission\n" +
                "zamblix-convert: not followed " + documents +
                "\\x8E\\xB2\\xB7\\xA5\\xB2: a symbolic link to a folder above it (a loop)\n");
  EXPECT_TRUE(outcome.out.ends_with("5 names changed, 3 stay, 0 left, 1 folder not read\n"))
      << outcome.out;
  const std::string inside = kArchive + "/" + kDocuments + "/";
  EXPECT_EQ(Tree(tree_.Text()),
            Renamed(before, {{"Архив", kArchive},
                             {"Архив/Документи", kArchive + "/" + kDocuments},
                             {"Архив/Документи/Писмо.txt", inside + kLetter + ".txt"},
                             {"Архив/Документи/Отчет", inside + kReport},
                             {"a", "a"},
                             {"b", "b"},
                             {"closed", "closed"},
                             {"closed/" + kBill + ".txt", "closed/" + kBill + ".txt"},
                             {"Договор.doc", kContract + ".doc"}}));
}

// A mount inside the tree: another file system, or another folder of the same
// one bound there, is not entered unless asked; a folder mounted again below
// itself is a loop, not entered. A mount point cannot be renamed: it is left,
// and said so. Mounting takes root: elsewhere the test says so and skips.
TEST_F(ConvertToolTest, OtherFileSystemsAndBindMountLoopsAreNotEnteredUnlessAsked) {
  AddFolder(kArchive);
  AddFolder(kDocuments);
  AddFolder("again");
  AddFolder("bound");
  if (mount("tmpfs", Path(kArchive).c_str(), "tmpfs", 0, nullptr) != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs (" << strerror(errno) << "): mounting takes root";
  }
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount_tmpfs{Path(kArchive)};
  AddFile(kArchive + "/" + kLetter + ".txt");
  AddFile(kDocuments + "/" + kBill + ".txt");
  ASSERT_EQ(mount(tree_.Text().c_str(), Path("again").c_str(), nullptr, MS_BIND, nullptr), 0)
      << strerror(errno);
  Unmount unmount_loop{Path("again")};
  const TempFolder elsewhere;  // on the tree's own file system
  std::ofstream(elsewhere.Path(kInvoice + ".txt")) << "";
  ASSERT_EQ(mount(elsewhere.Text().c_str(), Path("bound").c_str(), nullptr, MS_BIND, nullptr), 0)
      << strerror(errno);
  Unmount unmount_bound{Path("bound")};

  const Outcome outcome = Run({"--apply", "-r", tree_.Text()});

  const std::string busy = "zamblix-convert: left " + tree_.Text() +
                           "\\x80\\xB0\\xB5\\xA8\\xA2 → " + tree_.Text() +
                           "Архив: " + strerror(EBUSY) + "\n";
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "zamblix-convert: not entered " + tree_.Text() +
                             "again/: a folder above it again (a loop)\n" +
                             "zamblix-convert: not entered " + tree_.Text() +
                             "bound/: another file system or mount (--cross-mounts enters it)\n" +
                             "zamblix-convert: not entered " + tree_.Text() +
                             "\\x80\\xB0\\xB5\\xA8\\xA2/: another file system or mount"
                             " (--cross-mounts enters it)\n" +
                             busy);
  EXPECT_TRUE(std::filesystem::exists(Path(kArchive + "/" + kLetter + ".txt")));
  EXPECT_TRUE(std::filesystem::exists(Path("Документи/Сметка.txt")));
  EXPECT_TRUE(std::filesystem::exists(elsewhere.Path(kInvoice + ".txt")));

  const Outcome across = Run({"--apply", "-r", "--cross-mounts", tree_.Text()});
  EXPECT_EQ(across.status, 1);
  EXPECT_EQ(across.err, "zamblix-convert: not entered " + tree_.Text() +
                            "again/: a folder above it again (a loop)\n" + busy);
  EXPECT_TRUE(std::filesystem::exists(Path(kArchive + "/Писмо.txt")));
  EXPECT_TRUE(std::filesystem::exists(elsewhere.Path("Фактура.txt")));
}

// Names of every kind of byte: DOS bytes with a backslash, a tab, a line
// break, in files and folders at every depth, beside a name with a byte that
// is no text in any reading, which stays.
// An undo of the log gives every one its old bytes back, and a second undo
// finds nothing to do.
TEST_F(ConvertToolTest, UndoOfTheLogRestoresEveryNameByteForByte) {
  AddMixedTree();
  AddFile(kContract + " \\ 1.txt");
  AddFile(kBill + "\t2.txt");
  AddFile(kLetter + "\n3.txt");
  AddFile(kArchive + "/" + kInvoice + " \xFF.txt");
  const auto before = Tree(tree_.Text());
  const std::string log = work_.Path("run.log");

  const Outcome run = Run({"--apply", "-r", "--log", log, tree_.Text()});
  ASSERT_NE(Tree(tree_.Text()), before);
  // The name with a byte that is no text stays, and is said to.
  ASSERT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, "zamblix-convert: left " + tree_.Text() + "\\x80\\xB0\\xB5\\xA8\\xA2/" +
                         "\\x94\\xA0\\xAA\\xB2\\xB3\\xB0\\xA0 \\xFF.txt as it is: not UTF-8 text\n");
  EXPECT_TRUE(run.out.ends_with(", 1 of those that stay looks legacy\n")) << run.out;

  const Outcome preview = Run({"--undo", log});
  EXPECT_EQ(preview.status, 0) << preview.err;
  EXPECT_TRUE(preview.out.ends_with("10 names would be restored, 0 would be left\n"))
      << preview.out;
  EXPECT_NE(Tree(tree_.Text()), before);

  const Outcome undo = Run({"--apply", "--undo", log});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(Tree(tree_.Text()), before);

  const Outcome again = Run({"--apply", "--undo", log});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(again.out.ends_with("0 names restored, 10 already had their old names, 0 left\n"))
      << again.out;
  EXPECT_EQ(Tree(tree_.Text()), before);
}

// Two runs never convert one folder at once: while another run holds the
// folder given, or a folder below it, that folder is not read, its names
// stay, and the run says so.
TEST_F(ConvertToolTest, AFolderAnotherRunIsConvertingIsNotRead) {
  AddMixedTree();
  const auto before = Tree(tree_.Text());
  const auto archive_before = Tree(Path(kArchive));
  for (const std::string& held : {tree_.Text(), Path(kArchive)}) {
    SCOPED_TRACE(held);
    const int other_run = open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(other_run, LOCK_EX), 0);
    const Outcome outcome = Run({"--apply", "-r", tree_.Text()});
    close(other_run);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find(": another run is converting it\n"), std::string::npos)
        << outcome.err;
    if (held == tree_.Text()) {
      EXPECT_EQ(Tree(tree_.Text()), before);
    }
  }
  const std::string archive = std::filesystem::exists(Path(kArchive)) ? kArchive : "Архив";
  EXPECT_EQ(Tree(Path(archive)), archive_before);
}

// A run killed halfway through a rename may leave a file under a private
// name too. The next run lets such a name go where the file has a name of its
// own in the folder, and names a file under one alone; the dry run says the
// same and lets nothing go.
TEST_F(ConvertToolTest, NamesAStoppedRunLeftGoWhereTheFileHasItsOwnAndTheRestAreTold) {
  AddMixedTree();
  AddFile("Проекты/Договор.doc", "converted");
  ASSERT_EQ(link(Path("Проекты/Договор.doc").c_str(), Path("Проекты/.zamblix-aside-42-0").c_str()),
            0);
  AddFile(kArchive + "/.zamblix-aside-42-1", "under a private name alone");
  const std::string told =
      "/.zamblix-aside-42-1: a file a stopped run left under this private name, with no other "
      "name here; give it the name it should have\n";
  for (const bool apply : {false, true}) {
    SCOPED_TRACE(apply ? "--apply" : "dry run");
    const Outcome outcome =
        Run(apply ? Strings{"--apply", "-r", tree_.Text()} : Strings{"-r", tree_.Text()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find(told), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.out.ends_with(", 1 file under a name a stopped run left\n")) << outcome.out;
    EXPECT_EQ(access(Path("Проекты/.zamblix-aside-42-0").c_str(), F_OK) == 0, !apply);
  }
  EXPECT_EQ(Contents(Path("Проекты/Договор.doc")), "converted");
  EXPECT_EQ(Contents(Path("Архив/.zamblix-aside-42-1")), "under a private name alone");
}

// Symbolic links that lead to renamed names, in every way a link can: from
// the same folder, from below (..), through a renamed folder, by the tree's
// full path. Each follows its file after the run, and undo gives each its
// old text back; a link out of the tree and one already dangling keep theirs.
TEST_F(ConvertToolTest, LinksFollowTheirRenamedTargetsAndUndoRestoresThem) {
  AddMixedTree();
  const std::string letter = kArchive + "/" + kDocuments + "/" + kLetter + ".txt";
  const std::map<std::string, std::string> links = {
      {"to contract", kContract + ".doc"},
      {"Проекты/up", "../" + kContract + ".doc"},
      {"to letter", letter},
      {kArchive + "/to bill", "./" + kBill + ".xls"},
      {"full", Path(letter)},
      {"outside", "/etc/hostname"},
      {"dangling", kInvoice + " gone.txt"},
  };
  for (const auto& [link, text] : links) {
    ASSERT_EQ(symlink(text.c_str(), Path(link).c_str()), 0) << link;
  }
  const std::string log = work_.Path("run.log");
  const Outcome dry = Run({"-r", tree_.Text()});
  EXPECT_NE(dry.out.find(", 5 links would be rewritten to follow renamed names"),
            std::string::npos)
      << dry.out;
  const Outcome run = Run({"--apply", "-r", "--log", log, tree_.Text()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(", 5 links rewritten to follow renamed names"), std::string::npos)
      << run.out;
  const auto text_of = [&](const std::string& link) {
    return std::filesystem::read_symlink(Path(link)).string();
  };
  EXPECT_EQ(text_of("to contract"), "Договор.doc");
  EXPECT_EQ(text_of("Проекты/up"), "../Договор.doc");
  EXPECT_EQ(text_of("to letter"), "Архив/Документи/Писмо.txt");
  EXPECT_EQ(text_of("Архив/to bill"), "./Сметка.xls");
  EXPECT_EQ(text_of("full"), Path("Архив/Документи/Писмо.txt"));
  EXPECT_EQ(text_of("outside"), "/etc/hostname");
  EXPECT_EQ(text_of("dangling"), kInvoice + " gone.txt");
  EXPECT_EQ(Contents(Path("Проекты/up")), "contract");

  const Outcome undo = Run({"--apply", "--undo", log});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_TRUE(undo.out.ends_with(", 5 links restored\n")) << undo.out;
  for (const auto& [link, text] : links) EXPECT_EQ(text_of(link), text) << link;
}

// A log goes on with a second run, and its undo puts back both; a log that
// is no file on a disk (/dev/null, a pipe) is written as it is.
TEST_F(ConvertToolTest, ALogGoesOnWithASecondRunAndUndoesBoth) {
  AddFile(kContract + ".doc", "first");
  const std::string log = work_.Path("run.log");
  ASSERT_EQ(Run({"--apply", "--log", log, tree_.Text()}).status, 0);
  AddFile(kLetter + ".txt", "second");
  const Outcome second = Run({"--apply", "--log", log, tree_.Text()});
  ASSERT_EQ(second.status, 0) << second.err;
  const Outcome undo = Run({"--apply", "--undo", log});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_TRUE(undo.out.ends_with("2 names restored, 0 left\n")) << undo.out;
  EXPECT_EQ(Contents(Path(kContract + ".doc")), "first");
  EXPECT_EQ(Contents(Path(kLetter + ".txt")), "second");

  const Outcome unlogged = Run({"--apply", "--log", "/dev/null", tree_.Text()});
  EXPECT_EQ(unlogged.status, 0) << unlogged.err;
  EXPECT_EQ(Contents(Path("Договор.doc")), "first");
}

// The log says which file each rename was of: where another file has the
// new name by now (the tree made again, or a log of another tree), undo
// leaves it and says so, and puts back the rest.
TEST_F(ConvertToolTest, UndoLeavesAFileThatIsNotTheOneTheLogRenamed) {
  AddFile(kContract + ".doc", "legacy");
  AddFile(kLetter + ".txt", "letter");
  const std::string log = work_.Path("run.log");
  ASSERT_EQ(Run({"--apply", "--log", log, tree_.Text()}).status, 0);

  // Deleted, then made again: a file system may give the new file the old
  // one's number.
  ASSERT_EQ(unlink(Path("Договор.doc").c_str()), 0);
  AddFile("Договор.doc", "another");
  const Outcome undo = Run({"--apply", "--undo", log});
  EXPECT_EQ(undo.status, 1);
  EXPECT_EQ(undo.err, "zamblix-convert: left " + tree_.Text() + "Договор.doc → " + tree_.Text() +
                          "\\x84\\xAE\\xA3\\xAE\\xA2\\xAE\\xB0.doc: not the file the log renamed\n");
  EXPECT_EQ(Contents(Path("Договор.doc")), "another");
  EXPECT_EQ(Contents(Path(kLetter + ".txt")), "letter");
}

// A run stopped halfway, politely or killed outright, at a point seen in its
// log: the log holds every rename done, and undo puts the tree back.
class KilledRunTest : public ConvertToolTest, public testing::WithParamInterface<int> {};

TEST_P(KilledRunTest, UndoRestoresTheTreeOfARunKilledHalfway) {
  constexpr int kFolders = 30;
  // Enough that a kill the scheduler delays still lands before halfway.
  constexpr int kFilesEach = 3000;
  for (int folder = 0; folder < kFolders; ++folder) {
    const std::string name = kArchive + " " + std::to_string(folder);
    AddFolder(name);
    const int descriptor = open(Path(name).c_str(), O_RDONLY | O_DIRECTORY);
    for (int file = 0; file < kFilesEach; ++file) {
      close(openat(descriptor, (kInvoice + " " + std::to_string(file) + ".txt").c_str(),
                   O_CREAT | O_WRONLY, 0644));
    }
    close(descriptor);
  }
  const auto before = Tree(tree_.Text());
  const std::string log = work_.Path("run.log");

  const pid_t run = Start({"--apply", "-r", "--log", log, tree_.Text()}, work_.Text());
  // Some 500 renames in: a log line is over 100 bytes.
  struct stat log_stat = {};
  while (stat(log.c_str(), &log_stat) != 0 || log_stat.st_size < 50'000) {
    int status;
    ASSERT_EQ(waitpid(run, &status, WNOHANG), 0) << "the run ended before its log grew";
  }
  kill(run, GetParam());
  const Outcome stopped = Finish(run, work_.Text());
  if (GetParam() == SIGKILL) {
    EXPECT_EQ(stopped.status, 128 + SIGKILL);
  } else {
    EXPECT_EQ(stopped.status, 1);
    EXPECT_TRUE(stopped.out.ends_with("; stopped before the end\n")) << stopped.out;
  }
  const auto halfway = Tree(tree_.Text());
  const auto unconverted = std::count_if(halfway.begin(), halfway.end(), [&](const auto& entry) {
    return before.contains(entry.first);
  });
  ASSERT_GT(unconverted, kFolders * kFilesEach / 2) << "not stopped halfway";
  ASSERT_LT(static_cast<std::size_t>(unconverted), before.size());

  const Outcome undo = Run({"--apply", "--undo", log});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(Tree(tree_.Text()), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledRunTest, testing::Values(SIGTERM, SIGINT, SIGKILL),
                         [](const auto& info) {
                           return std::string(strsignal(info.param)).substr(0, 4) == "Kill"
                                      ? "Killed"
                                  : info.param == SIGTERM ? "Terminated"
                                                          : "Interrupted";
                         });

// Bad usage and a PATH that is missing or no file or folder: one line naming
// it, exit status 2, and nothing renamed, not even by the good PATH beside it.
TEST_F(ConvertToolTest, BadInputIsOneLineExitStatusTwoAndNothingRenamed) {
  AddFile(kContract + ".doc");
  const std::string socket_path = work_.Path("socket");
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string missing = work_.Path("missing");
  const std::string letter = work_.Path("letter.txt");  // named by mistake as a log
  work_.AddFile("letter.txt", "Dear Sir,\n");
  const auto before = Tree(tree_.Text());

  struct Case {
    Strings arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--apply"}, "no PATH given (see zamblix-convert --help)"},
      {{"--apply", tree_.Text(), missing}, "'" + missing + "': no such file or folder"},
      {{"--apply", "--frobnicate", tree_.Text()},
       "unknown option '--frobnicate' (see zamblix-convert --help)"},
      {{"--apply", "-rx", tree_.Text()}, "unknown option '-x' (see zamblix-convert --help)"},
      {{"--apply", "--x\x1B]0;title\a", tree_.Text()},
       "unknown option '--x\\x1B]0;title\\x07' (see zamblix-convert --help)"},
      {{"--apply", tree_.Text(), "/dev/null"}, "'/dev/null': neither a file nor a folder"},
      {{"--apply", tree_.Text(), socket_path},
       "'" + socket_path + "': neither a file nor a folder"},
      {{"--log", work_.Path("log"), tree_.Text()},
       "--log records renames done, so it needs --apply (see zamblix-convert --help)"},
      {{"--apply", "--undo", missing}, "'" + missing + "': cannot be read"},
      // A path's bytes never reach the terminal as a command.
      {{"--apply", tree_.Text(), missing + "\x1B[7m"},
       "'" + missing + "\\x1B[7m': no such file or folder"},
      {{"--apply", "--log", letter, tree_.Text()},
       "'" + letter + "': not a log of zamblix-convert, so it is left as it is"},
      {{"--encoding", "cp866", tree_.Text()},
       "--encoding is console or utf-8 (see zamblix-convert --help)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "zamblix-convert: " + c.message + "\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(Tree(tree_.Text()), before);
  }
  EXPECT_EQ(Contents(letter), "Dear Sir,\n");
  close(listening);
}

// The escape of names in the log and on screen reads back to the same bytes.
TEST(EscapedTextTest, EveryByteStringReadsBackAndStaysOneLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"Договор.doc", "Договор.doc"},
      {"a\\b", "a\\\\b"},
      {"\x84\xAE\xA3 \xFF", "\\x84\\xAE\\xA3 \\xFF"},
      {"tab\there\nline\r", "tab\\x09here\\x0Aline\\x0D"},
      {"\xC2\x85 C1 control", "\\xC2\\x85 C1 control"},
      {"\xED\xA0\x80 surrogate", "\\xED\\xA0\\x80 surrogate"},
      {"\xC0\xAF overlong", "\\xC0\\xAF overlong"},
      {"\xE2\x82 cut", "\\xE2\\x82 cut"},
      {"😀 \x7F", "😀 \\x7F"},
  };
  for (const auto& [bytes, escaped] : cases) {
    EXPECT_EQ(convert_tool::Escaped(bytes), escaped);
    EXPECT_EQ(convert_tool::Unescaped(escaped), bytes);
  }
  for (const char* broken : {"\\", "a\\x4", "\\y", "\\xG0"}) {
    EXPECT_EQ(convert_tool::Unescaped(broken), std::nullopt) << broken;
  }
}

// Where a backslash separates folders, as on Windows, a path keeps its single
// backslashes, doubled only where what follows would read as an escape; paths
// written with every backslash doubled read the same.
TEST(EscapedTextTest, SeparatorsStaySingleAndReadBack) {
  using convert_tool::Backslash;
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\t5\\Договор.doc", "C:\\t5\\Договор.doc"},
      {"C:\\xA1\\x.txt", "C:\\\\xA1\\\\x.txt"},
      {"\\\\server\\share\\a", "\\\\\\server\\share\\a"},
      {"C:\\\x01name", "C:\\\\\\x01name"},
      {"C:\\", "C:\\"},
  };
  for (const auto& [path, escaped] : cases) {
    EXPECT_EQ(convert_tool::Escaped(path, Backslash::kSeparator), escaped);
    EXPECT_EQ(convert_tool::Unescaped(escaped, Backslash::kSeparator), path) << escaped;
    EXPECT_EQ(convert_tool::Unescaped(convert_tool::Escaped(path), Backslash::kSeparator), path);
  }
}

}  // namespace
