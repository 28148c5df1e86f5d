// The names a Linux folder may hold, in every form a DOS name reaches Linux,
// and what a run makes of each: the table every Linux file system is checked
// against.
#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

// A text in encoding, from UTF-8 or another encoding, by glibc's own tables
// rather than ours.
inline std::string Encoded(const std::string& text, const char* encoding,
                           const char* from = "UTF-8") {
  iconv_t to = iconv_open(encoding, from);
  if (to == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv table");
  std::string out(4 * text.size() + 4, '\0');
  char* in_bytes = const_cast<char*>(text.data());
  char* out_bytes = out.data();
  std::size_t in_left = text.size(), out_left = out.size();
  const bool done =
      iconv(to, &in_bytes, &in_left, &out_bytes, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(to);
  if (!done) throw std::runtime_error("cannot encode " + text);
  out.resize(out.size() - out_left);
  return out;
}

// Each row's name after the run is its own, so that one folder can hold them all.
// The UTF-8 reading of each byte in an 8-bit code page, by glibc's table.
// Windows reads Windows-1251's one undefined byte, 0x98 (MIK's Ш), as U+0098,
// where glibc has no reading.
inline std::vector<std::string> ReadingTable(const char* encoding) {
  std::vector<std::string> table(256);
  for (int byte = 0; byte < 256; ++byte) {
    try {
      table[byte] = Encoded(std::string(1, static_cast<char>(byte)), "UTF-8", encoding);
    } catch (const std::runtime_error&) {
      table[byte] = "\xC2\x98";
    }
  }
  return table;
}

// bytes as a reading table spells them.
inline std::string ReadThrough(const std::string& bytes, const std::vector<std::string>& table) {
  std::string read;
  for (const char byte : bytes) read += table[static_cast<unsigned char>(byte)];
  return read;
}

struct NameRow {
  std::string on_disk;
  std::string after;  // what the folder holds once converted
};

inline std::vector<NameRow> NameTable() {
  std::vector<NameRow> rows = {
      // DOS names as Windows wrote them (NTFS, exFAT, FAT with UTF-8)...
      {"„®Ј®ў®°.doc", "Договор.doc"},
      {"Ђ\u00ADЄҐв\u00A0.txt", "Анкета.txt"},
      // Two letters read as a word by chance too often to be renamed.
      {"Џ\u00A0.txt", "Џ\u00A0.txt"},
      // ...as archivers and FAT short names read them (CP437)...
      {"ä«ú«ó«░.txt", "Договор.txt"},
      {"æ¼Ñ▓á 2024.xls", "Смета 2024.xls"},
      // ...and as they read them when told the DOS was Russian (CP866).
      {"Догово░.odt", "Договор.odt"},
      {"Пи▒мо.doc", "Писмо.doc"},
      // Signs that both Windows-1251 and CP437 give for bytes 0x80-0xBF, at
      // other bytes: the reading that makes a word is taken.
      {"«¬«.txt", "око.txt"},
  };
  // Raw bytes: a DOS name, and a name already in the Windows layout, whose
  // ё, №, « » and – stay as they are.
  rows.push_back({Encoded("Договор.pdf", "MIK"), "Договор.pdf"});
  rows.push_back({Encoded("Отчёт №5 «Итог» – 2024’.doc", "CP1251"), "Отчёт №5 «Итог» – 2024’.doc"});
  // Modern names, never renamed, many of them holding what the rule would move.
  for (const char* modern :
       {"ёлка.txt", "Приказ №5.doc", "It’s here.txt", "“quoted”.txt", "A – B.txt", "euro€.txt",
        "copy©.txt", "Café.txt", "日本.txt", "readme.txt", "Київ.txt", "créé.txt", "réécrire.doc",
        "naïve.txt", "Ça va.txt", "Größe.txt", "«Ромашка».txt", "città.txt", "añadió.txt",
        "Где.txt", "Company™®.txt", "a│b.txt"}) {
    rows.push_back({modern, modern});
  }
  return rows;
}

}  // namespace testing_support
