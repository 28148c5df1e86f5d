// A real folder under the Windows temporary directory, filled and read through
// the ANSI interface or, for names the code page cannot spell, the wide one,
// and removed with everything in it when the test ends. The wide calls take
// paths as they stand (\\?\), so a name with a trailing dot or a path past
// MAX_PATH is made, read and removed as it is.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

namespace testing_support {

class Folder {
 public:
  Folder() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // Wine gives a later process the id of an earlier one again: a name whose
    // folder an earlier test left behind is passed by, never reused.
    static int count = 0;
    do {
      path_ = std::string(temp) + "zamblix-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(++count);
    } while (!CreateDirectoryA(path_.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
  }
  ~Folder() { Remove(Wide(path_)); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::string Text() const { return path_ + "\\"; }
  std::string Path(const std::string& name) const { return Text() + name; }

  // Creates a file through the ANSI interface, so its name is read as ANSI.
  void AddFile(const std::string& name, const std::string& contents = "",
               DWORD attributes = FILE_ATTRIBUTE_NORMAL) const {
    const HANDLE file =
        CreateFileA(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    DWORD written = 0;
    WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(file);
  }

  std::string Contents(const std::string& name) const {
    const HANDLE file = CreateFileA(Path(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[256];
    DWORD read = 0;
    ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    return std::string(buffer, read);
  }

  // The folder's path and a path in it, in UTF-16.
  std::wstring WideText() const { return Wide(Text()); }
  std::wstring WidePath(const std::wstring& name) const { return WideText() + name; }

  // path as the wide calls take it as it stands.
  static std::wstring Verbatim(const std::wstring& path) { return L"\\\\?\\" + path; }

  // Creates a file or a folder in it through the wide interface.
  void AddFileW(const std::wstring& name, const std::string& contents = "") const {
    const HANDLE file = CreateFileW(Verbatim(WidePath(name)).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(file);
  }
  void AddFolderW(const std::wstring& name) const {
    ASSERT_TRUE(CreateDirectoryW(Verbatim(WidePath(name)).c_str(), nullptr));
  }

  // The names in folder (the folder itself when empty), as the wide interface
  // reads them, without the dot entries.
  std::set<std::wstring> WideNames(const std::wstring& folder = L"") const {
    return NamesIn(folder.empty() ? WideText() : WidePath(folder) + L"\\");
  }

  // The names FindFirstFileA reads back in folder (the folder itself when
  // empty; else ending in its separator), without the dot entries.
  std::set<std::string> Names(const std::string& folder = "") const {
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((Text() + folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::string name = found.cFileName;
      if (name != "." && name != "..") names.insert(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
  }

 private:
  static std::wstring Wide(const std::string& ansi) {
    std::wstring wide(ansi.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                    wide.data(), static_cast<int>(wide.size())));
    return wide;
  }

  static std::set<std::wstring> NamesIn(const std::wstring& folder_text) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(Verbatim(folder_text + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.insert(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }

  static void Remove(const std::wstring& path) {
    for (const std::wstring& name : NamesIn(path + L"\\")) {
      const std::wstring inner = path + L"\\" + name;
      SetFileAttributesW(Verbatim(inner).c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileW(Verbatim(inner).c_str())) Remove(inner);
    }
    RemoveDirectoryW(Verbatim(path).c_str());
  }

  std::string path_;
};

}  // namespace testing_support
