// A console program's needs on Windows: the wide command line converted
// exactly, the console's own wide output (UTF-8 bytes when redirected), and
// the console's control events noted as a request to stop.
#include <windows.h>
// After <windows.h>, whose types it uses.
#include <shellapi.h>

#include <io.h>

#include <cstdio>

#include "AnsiText.h"
#include "Terminal.h"

namespace platform {

namespace {

// Written on the thread the system starts for a console event and read by StopRequested on the
// program's own, hence volatile and the interlocked write. Nothing sets it back to 0.
volatile LONG stop_requested = 0;
bool redirected_in_console_code_page = false;

BOOL WINAPI NoteStopRequest(DWORD) {
  InterlockedExchange(&stop_requested, 1);
  // TRUE marks the event as handled, so the default handler, which would end the process at
  // Ctrl+C, does not run.
  return TRUE;
}

HANDLE HandleOf(Stream stream) {
  return GetStdHandle(stream == Stream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

// Measures first, then fills. With MB_ERR_INVALID_CHARS in flags, malformed text measures 0 and
// comes back empty, which NameBytes relies on.
std::wstring WideOfUtf8(std::string_view text, DWORD flags = 0) {
  if (text.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), wide.data(),
                      length);
  return wide;
}

// wide in code_page; a character it lacks is '?', never a look-alike (→ is
// no '>'), unless code_page is UTF-8.
std::string BytesOfWide(std::wstring_view wide, UINT code_page) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // For CP_UTF8 the call fails if given WC_NO_BEST_FIT_CHARS, so the flags must be 0 there.
  const DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int length =
      WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(length, '\0');
  WideCharToMultiByte(code_page, flags, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

std::string Utf8OfWide(std::wstring_view wide) { return BytesOfWide(wide, CP_UTF8); }

}  // namespace

std::vector<std::optional<std::string>> ProgramArguments(int, char**) {
  // The ANSI arguments main receives have each character the code page lacks
  // fitted to a look-alike: read the wide command line instead.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::optional<std::string>> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(ToAnsiExact(wide[i]));
  // The array and its strings are one block, so it is freed only after the last argument is
  // converted.
  LocalFree(wide);
  return arguments;
}

bool IsTerminal(Stream stream) {
  DWORD mode;
  // The call succeeds only on a console handle; a file or pipe makes it fail. The mode itself is
  // not used.
  return GetConsoleMode(HandleOf(stream), &mode) != 0;
}

void WriteRedirectedInConsoleCodePage() { redirected_in_console_code_page = true; }

void WriteText(Stream stream, std::string_view text) {
  const HANDLE handle = HandleOf(stream);
  if (IsTerminal(stream)) {
    const std::wstring wide = WideOfUtf8(text);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  // Declared outside the if because text may become a view of it, and the loop below still reads
  // it.
  std::string in_console_code_page;
  if (redirected_in_console_code_page) {
    const UINT console = GetConsoleOutputCP();
    // GetConsoleOutputCP gives 0 when the process has no console; the system's OEM code page then
    // stands in.
    in_console_code_page = BytesOfWide(WideOfUtf8(text), console != 0 ? console : GetOEMCP());
    text = in_console_code_page;
  }
  // One call may take only part: if 4 of 10 bytes are written, the next pass sends the other 6. A
  // failure or a write of 0 bytes ends the loop, dropping the rest.
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0) {
      return;
    }
    text.remove_prefix(written);
  }
}

std::string NameText(std::string_view bytes) { return Utf8OfWide(ToWideShown(bytes)); }

std::optional<std::string> NameBytes(std::string_view text) {
  const std::wstring wide = WideOfUtf8(text, MB_ERR_INVALID_CHARS);
  // Empty output from non-empty input means invalid UTF-8; an empty name passes on.
  if (wide.empty() && !text.empty()) return std::nullopt;
  return ToAnsiExact(wide);
}

bool IsFullPath(std::string_view path) {
  if (path.starts_with("\\\\") || path.starts_with("//")) return true;
  // "C:\" passes, but "C:x" does not, being relative to the drive's current directory.
  return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  const std::optional<std::wstring> wide = ToWidePath(path);
  if (!wide) return nullptr;
  return _wfopen(wide->c_str(), WideOfUtf8(mode).c_str());
}

bool IsDiskFile(std::FILE* file) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
}

bool SyncFile(std::FILE* file) {
  // The C library's buffer must reach the system first, or FlushFileBuffers would miss those
  // bytes.
  if (std::fflush(file) != 0) return false;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

void CatchStopRequests() { SetConsoleCtrlHandler(NoteStopRequest, TRUE); }

bool StopRequested() { return stop_requested != 0; }

}  // namespace platform
