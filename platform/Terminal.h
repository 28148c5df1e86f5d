// What a terminal program needs of the platform: its arguments as the
// program's bytes, text out as a person reads it, names as text and back,
// and a request to stop.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The arguments after the program's name, in the program's bytes; nothing
// for one without an exact form there.
std::vector<std::optional<std::string>> ProgramArguments(int argc, char** argv);

enum class Stream { kOutput, kError };

// True when stream is a terminal (a console on Windows).
bool IsTerminal(Stream stream);

// Writes text, UTF-8, to stream: as it is on Linux; on Windows through the
// console's wide output when stream is a console, else as UTF-8 bytes, or in
// the console's code page once WriteRedirectedInConsoleCodePage was called.
void WriteText(Stream stream, std::string_view text);

// From now on, text written to a stream that is no console is in the
// console's code page (the system's OEM one when there is no console), as
// cmd's own programs write it, a character it lacks as '?'; on Linux, where
// terminals read UTF-8, nothing changes.
void WriteRedirectedInConsoleCodePage();

// A name or path in the program's bytes as text to show and log: on Linux
// the bytes themselves (not always valid UTF-8); on Windows their UTF-8.
std::string NameText(std::string_view bytes);

// The program's bytes of text NameText made; nothing when it has no exact form.
std::optional<std::string> NameBytes(std::string_view text);

// True when path names the same entry from whatever folder is current.
bool IsFullPath(std::string_view path);

// Opens the file at path, the program's bytes, as std::fopen does.
std::FILE* OpenFile(const std::string& path, const char* mode);

// True when file is a file on a disk, not a pipe, terminal or device.
bool IsDiskFile(std::FILE* file);

// Writes what file, a file on a disk, holds through to the disk (fsync);
// false when it cannot.
bool SyncFile(std::FILE* file);

// From now on, an interrupt or termination request (Ctrl+C, SIGTERM, closing
// the console) is only noted, for the program to stop at a safe point.
void CatchStopRequests();
bool StopRequested();

}  // namespace platform
