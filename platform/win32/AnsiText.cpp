// Exact conversions between the ANSI code page and UTF-16, each checked by the
// way back: what does not come back unchanged has no exact form.
#include "AnsiText.h"

#include <windows.h>

namespace platform {

namespace {

UINT Resolved(unsigned code_page) { return code_page == kAnsiCodePage ? GetACP() : code_page; }

bool IsLeadByte(UINT code_page, unsigned char byte) {
  // Lead bytes of every double-byte code page lie above ASCII.
  return byte >= 0x80 && IsDBCSLeadByteEx(code_page, byte);
}

// MultiByteToWideChar refusing ill-formed bytes.
std::optional<std::wstring> Widened(std::string_view ansi, UINT code_page) {
  if (ansi.empty()) return std::wstring();
  const int length = static_cast<int>(ansi.size());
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
  if (size <= 0 || used_default) return std::nullopt;
  std::string ansi(size, '\0');
  if (WideCharToMultiByte(code_page, flags, wide.data(), length, ansi.data(), size, nullptr,
                          report) != size ||
      used_default) {
    return std::nullopt;
  }
  return ansi;
}

}  // namespace

std::optional<std::string> ToAnsiExact(std::wstring_view wide, unsigned code_page) {
  const UINT resolved = Resolved(code_page);
  std::optional<std::string> ansi = Narrowed(wide, resolved);
  if (!ansi) return std::nullopt;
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
  return ToWideExact(name, resolved).has_value();
}

std::optional<std::string> ExactFolderPath(const std::wstring& path) {
  if (std::optional<std::string> exact = ToAnsiExact(path)) return exact;
  const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring short_path(size, L'\0');
  const DWORD length = GetShortPathNameW(path.c_str(), short_path.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  short_path.resize(length);
  return ToAnsiExact(short_path);
}

}  // namespace platform
