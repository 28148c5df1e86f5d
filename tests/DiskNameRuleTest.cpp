// The disk-name rule on the names people have: every DOS name in every reading
// becomes its words, a raw Windows-1251 name its text, and every other name,
// modern or in another code page, stays byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodePages.h"
#include "DiskNameRule.h"
#include "ReadingRule.h"
#include "NameTable.h"

namespace conversion {
namespace {

using testing_support::Encoded;

struct Row {
  std::string on_disk;
  std::string after;  // what the rule makes of it: itself when it stays
};

// DOS bytes of text, read into UTF-8 through code_page, as a tool does.
std::string DosRead(const std::string& text, const char* dos, const char* code_page) {
  return Encoded(Encoded(text, dos), "UTF-8", code_page);
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (const testing_support::NameRow& row : testing_support::NameTable()) {
    rows.push_back({row.on_disk, row.after});
  }
  // Modern names full of signs the byte rule would move.
  for (const char* modern :
       {"№№ 1-10.doc", "«№5».txt", "13°–61°.pdf", "title ©®.txt", "§§ 1-5 BGB.txt",
        "ÄÖÜ-Test.txt", "äöü.txt", "Отчёт №5.doc", "Ёлка.txt", "Їжак.txt", "Ґанок.txt"}) {
    rows.push_back({modern, modern});
  }
  // Raw names of other code pages: never garbled.
  for (const auto& [text, code_page] : std::vector<std::pair<const char*, const char*>>{
           {"café.txt", "LATIN1"},         {"Größe.txt", "LATIN1"},
           {"документ.txt", "KOI8-R"},     {"Київ.txt", "KOI8-U"},
           {"документ.txt", "ISO-8859-5"}, {"Документ.txt", "MAC-CYRILLIC"},
           {"Société.doc", "CP850"}}) {
    const std::string raw = Encoded(text, code_page);
    rows.push_back({raw, raw});
  }
  // Mac Cyrillic keeps а-ю where Windows-1251 does: such a name is its text.
  rows.push_back({Encoded("документ.txt", "MAC-CYRILLIC"), "документ.txt"});
  // Russian DOS names, raw and as archivers, mtools and Windows read them.
  rows.push_back({Encoded("Договор.doc", "CP866"), "Договор.doc"});
  for (const char* reading : {"CP437", "CP850", "CP1251"}) {
    rows.push_back({DosRead("Договор.doc", "CP866", reading), "Договор.doc"});
    rows.push_back({DosRead("Смета за ремонт.xls", "CP866", reading), "Смета за ремонт.xls"});
  }
  // Bulgarian DOS names as mtools reads them (CP850). Capitals alone read
  // there as Latin letters only (ЮНАК is ×ìÇè), as a French name may be
  // (ééà): alone, such a name stays.
  rows.push_back({DosRead("Писмо.doc", "MIK", "CP850"), "Писмо.doc"});
  for (const char* word : {"ЮНАК.txt", "СЫН.doc", "ЭТАЖ.txt"}) {
    rows.push_back({DosRead(word, "MIK", "CP850"), DosRead(word, "MIK", "CP850")});
  }
  // ¥½¿ is юли through CP850 and Эли through CP437: two words, so it stays.
  rows.push_back({DosRead("юли.txt", "MIK", "CP850"), DosRead("юли.txt", "MIK", "CP850")});
  // What Debian's unzip makes of DOS names: letters folded away for good.
  // Raw bytes a DOS name could be, but reading as no word.
  rows.push_back({"\x83.txt", "\x83.txt"});                  // Я.txt
  rows.push_back({"\xAA\xA6\xBD\xA6.doc", "\xAA\xA6\xBD\xA6.doc"});  // жълт.doc
  // Longer than the 255 bytes a Linux name holds: read the same, on the heap.
  std::string long_text;
  for (int i = 0; i < 30; ++i) long_text += "Договор за наем ";
  long_text += "2024.doc";
  rows.push_back({Encoded(long_text, "MIK"), long_text});
  rows.push_back({Encoded(long_text, "CP1251"), long_text});
  // Cyrillic of every language is text: Serbian names stay, folders too.
  for (const char* serbian : {"Њива.jpg", "Ћевапи.jpg", "Њива"}) {
    rows.push_back({serbian, serbian});
  }
  // Raw names of other scripts' code pages, never read as Cyrillic: Hebrew,
  // Greek, KOI8-R capitals, EUC-KR's own Cyrillic, EUC-JP box drawing.
  for (const char* raw : {"\xE0\xE1\xE0.txt", "\xEE\xEB\xFA\xE1.txt", "\xCD\xE5\xF1\xFC.txt",
                          "\xEE\xE4\xF3.xls", "\xAC\xB3\xAC\xB3\xAC\xB3\xAC\xB2.txt",
                          "\xA8\xA1\xA8\xA2\xA8\xA3.txt"}) {
    rows.push_back({raw, raw});
  }
  // Western names of accented letters alone.
  for (const char* western : {"ééà.xls", "éàé.txt"}) rows.push_back({western, western});
  // DOS names with Russian DOS's own signs, № and °.
  for (const char* signed_name : {"Договор №15 от 12.03.2004.doc", "Температура 36,6°.txt"}) {
    rows.push_back({Encoded(signed_name, "CP866"), signed_name});
  }
  // Raw Windows-1251 names of lower-case words become their text.
  // я ends a word, though Mac Cyrillic reads ¤ there.
  for (const char* windows : {"без сохранения.pdf", "Цвет линии.txt", "Рунический.rtf",
                              "имя файла слишком длинное.txt", "отчёт – итог за май.doc"}) {
    rows.push_back({Encoded(windows, "CP1251"), windows});
  }
  // A dash alone between words, which Mac Cyrillic reads as Ц or Ч, and a Mac
  // name with such a letter alone: where the rest does not tell them apart,
  // each may be the other, so alone each stays.
  for (const auto& [text, code_page] : std::vector<std::pair<const char*, const char*>>{
           {"Acer — за преносим компютър.txt", "CP1251"},
           {"вариант Ч 2.txt", "MAC-CYRILLIC"},
           {"класс Ц 2023.txt", "MAC-CYRILLIC"}}) {
    const std::string raw = Encoded(text, code_page);
    rows.push_back({raw, raw});
  }
  // Alone, a reading that CP437 and CP850 give as two texts stays: ОГЭ or ОГю.
  rows.push_back({DosRead("ОГЭ математика.pdf", "MIK", "CP437"),
                  DosRead("ОГЭ математика.pdf", "MIK", "CP437")});
  // Raw Windows-1251 names of signs only: never a DOS word, and with no
  // Cyrillic word to tell Windows-1251 from another code page, they stay.
  for (const char* signs : {"«[».doc", "— qwerty.rtf"}) {
    rows.push_back({Encoded(signs, "CP1251"), Encoded(signs, "CP1251")});
  }
  return rows;
}

TEST(DiskNameRule, EachNameBecomesItsWordsOrStays) {
  const DiskNameRule rule;
  for (const Row& row : Rows()) {
    const std::optional<std::string> new_name = rule.NewName(row.on_disk);
    EXPECT_EQ(new_name.value_or(row.on_disk), row.after) << "on disk: " << row.on_disk;
  }
}

}  // namespace
}  // namespace conversion

namespace conversion {
namespace {

// The reading a user names converts every name that has it and is not text.
TEST(ReadingRule, ConvertsEveryNameOfTheNamedReadingAndNoOther) {
  struct ReadingRow {
    const char* reading;
    std::string on_disk;
    std::string after;
  };
  const std::vector<ReadingRow> rows = {
      {"cp866", Encoded("Ты.txt", "CP866"), "Ты.txt"},
      {"mik", Encoded("Он.doc", "MIK"), "Он.doc"},
      {"mik/cp437", DosRead("ДОМ.txt", "MIK", "CP437"), "ДОМ.txt"},
      {"cp866/cp1251", DosRead("Яр.doc", "CP866", "CP1251"), "Яр.doc"},
      {"koi8-r", Encoded("НДС.xls", "KOI8-R"), "НДС.xls"},
      {"cp1251", Encoded("аба.txt", "CP1251"), "аба.txt"},
      // Text stays whatever the user says: Cyrillic, and plain ASCII.
      {"mik/cp1251", "Привет.txt", "Привет.txt"},
      {"cp1251", "readme.txt", "readme.txt"},
      // Bytes without that reading stay: 0xE0 is no MIK letter.
      {"mik", Encoded("Яр.doc", "CP866"), Encoded("Яр.doc", "CP866")},
  };
  for (const ReadingRow& row : rows) {
    const ReadingRule rule(*ParseNamesReading(row.reading), nullptr);
    EXPECT_EQ(rule.NewName(row.on_disk).value_or(row.on_disk), row.after) << row.reading;
  }
  EXPECT_FALSE(ParseNamesReading("cp437"));
}

}  // namespace
}  // namespace conversion
