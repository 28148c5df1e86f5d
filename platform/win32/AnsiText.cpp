// Exact conversions between the program's code page and UTF-16, each checked
// by the way back: what does not come back unchanged has no exact form.
#include "AnsiText.h"

#include <windows.h>

namespace platform {

namespace {

UINT Resolved(unsigned code_page) {
  return code_page == kProgramCodePage ? ProgramCodePage() : code_page;
}

// False for all bytes under UTF-8, which has no lead bytes in this sense. Its multi-byte
// characters hold only bytes from 0x80 up, so none of them can be taken for a separator.
bool IsLeadByte(UINT code_page, unsigned char byte) {
  // Lead bytes of every double-byte code page lie above ASCII.
  return byte >= 0x80 && IsDBCSLeadByteEx(code_page, byte);
}

// MultiByteToWideChar refusing ill-formed bytes.
std::optional<std::wstring> Widened(std::string_view ansi, UINT code_page) {
  // The call fails on a length of 0, so an empty text would otherwise read as ill-formed.
  if (ansi.empty()) return std::wstring();
  const int length = static_cast<int>(ansi.size());
  // The first call only measures. With an explicit length no terminating zero is counted, so size
  // is the exact number of UTF-16 units.
  const int size =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, ansi.data(), length, nullptr, 0);
  if (size <= 0) return std::nullopt;
  std::wstring wide(size, L'\0');
  if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, ansi.data(), length, wide.data(),
                          size) != size) {
    return std::nullopt;
  }
  return wide;
}

// WideCharToMultiByte refusing to fit a character to a look-alike or to the
// default character.
std::optional<std::string> Narrowed(std::wstring_view wide, UINT code_page) {
  if (wide.empty()) return std::string();
  // With UTF-8 as the ANSI code page every character has a form, and the
  // call refuses both the best-fit flag and the default-character report.
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* const report = utf8 ? nullptr : &used_default;
  const int length = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(code_page, flags, wide.data(), length, nullptr, 0, nullptr, report);
  // Outside UTF-8 the measuring call already reports a character without a form, so nothing is
  // allocated for it.
  if (size <= 0 || used_default) return std::nullopt;
  std::string ansi(size, '\0');
  if (WideCharToMultiByte(code_page, flags, wide.data(), length, ansi.data(), size, nullptr,
                          report) != size ||
      used_default) {
    return std::nullopt;
  }
  return ansi;
}

// Every letter of the Windows-1251 alphabet ConvertName writes: А to я.
bool SpellsCyrillicLetters(UINT code_page) {
  std::wstring letters;
  for (wchar_t letter = L'\u0410'; letter <= L'\u044F'; ++letter) letters += letter;
  // The code page passed here must not be 0: Resolved would then call ProgramCodePage again while
  // its static is still being initialised.
  return ToAnsiExact(letters, code_page).has_value();
}

// A full path that the system takes as it stands once marked: a drive's
// (C:\...) or a share's (\\server\...), holding no '/' and no "." or ".." name,
// which only the system's trimming would resolve.
bool TakenAsItStands(std::wstring_view path) {
  const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\' &&
                     ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
  const bool share = path.size() > 2 && path.substr(0, 2) == L"\\\\" && path[2] != L'?' &&
                     path[2] != L'.' && path[2] != L'\\';
  if ((!drive && !share) || path.find(L'/') != std::wstring_view::npos) return false;
  // Walks the names after "C:\" or "\\". In C:\a\..\b the first name is "a", the second "..", and
  // the path is refused. After the last name start passes the end and the loop stops.
  for (std::size_t start = drive ? 3 : 2; start < path.size();) {
    std::size_t end = path.find(L'\\', start);
    if (end == std::wstring_view::npos) end = path.size();
    const std::wstring_view name = path.substr(start, end - start);
    if (name == L"." || name == L"..") return false;
    start = end + 1;
  }
  return true;
}

constexpr std::wstring_view kAsItStands = L"\\\\?\\";
constexpr std::wstring_view kShareAsItStands = L"\\\\?\\UNC\\";

// C:\x becomes \\?\C:\x, and \\server\x becomes \\?\UNC\server\x, its own two backslashes dropped.
// Expects a path that TakenAsItStands accepted.
std::wstring MarkedAsItStands(std::wstring_view path) {
  if (path.substr(0, 2) == L"\\\\")
    return std::wstring(kShareAsItStands) + std::wstring(path.substr(2));
  return std::wstring(kAsItStands) + std::wstring(path);
}

std::wstring UnmarkedPath(std::wstring_view path) {
  // The share mark is tried first because it begins with the plain one: the other order would turn
  // \\?\UNC\server\x into UNC\server\x.
  if (path.substr(0, kShareAsItStands.size()) == kShareAsItStands) {
    return L"\\\\" + std::wstring(path.substr(kShareAsItStands.size()));
  }
  if (path.substr(0, kAsItStands.size()) == kAsItStands) {
    return std::wstring(path.substr(kAsItStands.size()));
  }
  return std::wstring(path);
}

}  // namespace

unsigned ProgramCodePage() {
  // Settled once, at the first call, so strings converted at different times agree on their code
  // page. Under 1252, for example, the letters have no form and the answer is UTF-8.
  static const UINT code_page = SpellsCyrillicLetters(GetACP()) ? GetACP() : CP_UTF8;
  return code_page;
}

std::optional<std::string> ToAnsiExact(std::wstring_view wide, unsigned code_page) {
  const UINT resolved = Resolved(code_page);
  std::optional<std::string> ansi = Narrowed(wide, resolved);
  if (!ansi) return std::nullopt;
  // The flags refuse a missing form; the way back also refuses a character whose bytes read as
  // another one.
  const std::optional<std::wstring> back = Widened(*ansi, resolved);
  if (!back || *back != wide) return std::nullopt;
  return ansi;
}

std::string ToAnsiShown(std::wstring_view wide, unsigned code_page) {
  const UINT resolved = Resolved(code_page);
  if (std::optional<std::string> exact = ToAnsiExact(wide, resolved)) return *exact;
  // Character by character, a surrogate pair being one character.
  std::string shown;
  for (std::size_t at = 0; at < wide.size();) {
    // A surrogate pair goes through whole, since neither half converts alone: U+1F600 under code
    // page 1251 gives one '?', not two. A lone surrogate gives a '?' of its own.
    const bool pair =
        IS_HIGH_SURROGATE(wide[at]) && at + 1 < wide.size() && IS_LOW_SURROGATE(wide[at + 1]);
    const std::size_t length = pair ? 2 : 1;
    const std::optional<std::string> character = ToAnsiExact(wide.substr(at, length), resolved);
    shown += character ? *character : "?";
    at += length;
  }
  return shown;
}

std::optional<std::wstring> ToWideExact(std::string_view ansi, unsigned code_page) {
  const UINT resolved = Resolved(code_page);
  std::optional<std::wstring> wide = Widened(ansi, resolved);
  if (!wide) return std::nullopt;
  // A double-byte code page can have two byte forms for one character. Only the form the system
  // itself writes passes, so a name never comes back as other bytes.
  const std::optional<std::string> back = Narrowed(*wide, resolved);
  if (!back || *back != ansi) return std::nullopt;
  return wide;
}

std::size_t NameStart(std::string_view path, unsigned code_page) {
  const UINT resolved = Resolved(code_page);
  std::size_t start = 0;
  for (std::size_t at = 0; at < path.size(); ++at) {
    const auto byte = static_cast<unsigned char>(path[at]);
    if (IsLeadByte(resolved, byte)) {
      ++at;  // its trail byte, which may be '\' in a double-byte code page
    } else if (byte == '\\' || byte == '/') {
      start = at + 1;
    }
  }
  return start;
}

bool IsBareName(std::string_view name, unsigned code_page) {
  if (name.empty() || name == "." || name == "..") return false;
  const UINT resolved = Resolved(code_page);
  for (std::size_t at = 0; at < name.size(); ++at) {
    const auto byte = static_cast<unsigned char>(name[at]);
    if (IsLeadByte(resolved, byte)) {
      if (++at == name.size()) return false;  // a lead byte without its trail byte
    } else if (byte == '\\' || byte == '/' || byte == ':' || byte == '\0') {
      return false;
    }
  }
  // The loop only pairs bytes up; this refuses an invalid trail byte and ill-formed UTF-8.
  return ToWideExact(name, resolved).has_value();
}

std::wstring ToWideShown(std::string_view bytes) {
  if (std::optional<std::wstring> exact = ToWideExact(bytes)) return *exact;
  const UINT code_page = ProgramCodePage();
  const int length = static_cast<int>(bytes.size());
  // Without MB_ERR_INVALID_CHARS ill-formed bytes get a replacement instead of failing the call.
  // Empty input never comes this far: its exact form is the empty string.
  std::wstring wide(MultiByteToWideChar(code_page, 0, bytes.data(), length, nullptr, 0), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), length, wide.data(),
                      static_cast<int>(wide.size()));
  return wide;
}

std::optional<std::wstring> ToWidePath(std::string_view path) {
  std::optional<std::wstring> wide = ToWideExact(path);
  if (wide && TakenAsItStands(*wide)) return MarkedAsItStands(*wide);
  return wide;
}

std::optional<std::string> ExactFolderPath(const std::wstring& path) {
  if (std::optional<std::string> exact = ToAnsiExact(path)) return exact;
  // Only a full path can be marked, and the short path is asked for by the marked one, so that a
  // trailing dot or space still finds its folder.
  if (!TakenAsItStands(path)) return std::nullopt;
  const std::wstring marked = MarkedAsItStands(path);
  const DWORD size = GetShortPathNameW(marked.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring short_path(size, L'\0');
  const DWORD length = GetShortPathNameW(marked.c_str(), short_path.data(), size);
  // The measured size counts the terminating zero, the returned length does not. A length of size
  // or more means the path outgrew the buffer between the two calls.
  if (length == 0 || length >= size) return std::nullopt;
  short_path.resize(length);
  // The mark comes off before the conversion, so the caller gets a plain path.
  return ToAnsiExact(UnmarkedPath(short_path));
}

std::string SystemWords(unsigned long error) {
  // US English first, as every other word the program says; else the
  // system's own language.
  std::wstring words;
  for (const DWORD language : {DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}, DWORD{0}}) {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the cast pointer, hence the LocalFree below, which accepts null after a failure.
    // Ignoring inserts keeps a message with %1 from asking for arguments.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length > 0) words.assign(text, length);
    LocalFree(text);
    if (length > 0) break;
  }
  // "Access is denied.\r\n" loses its line break first and then its full stop.
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' ||
                            words.back() == L'.' || words.back() == L' ')) {
    words.pop_back();
  }
  const std::string code = "error " + std::to_string(error);
  if (words.empty()) return code;
  return ToAnsiShown(words) + " (" + code + ")";
}

// Needs no lead-byte check, as a UTF-16 separator is always a character of its own. The result
// points into path and lives no longer than it does.
std::wstring_view LastName(std::wstring_view path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring_view::npos ? path : path.substr(separator + 1);
}

// The separators '\' and '/' are not looked for, so name should be a single name and not a path.
bool HoldsForbiddenCharacter(std::wstring_view name) {
  for (const wchar_t character : name) {
    if (character < 0x20 ||
        std::wstring_view(L"\"*:<>?|").find(character) != std::wstring_view::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace platform
