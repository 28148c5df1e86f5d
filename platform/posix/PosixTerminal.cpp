// A terminal program's needs on Linux: arguments and names are the bytes
// they are, and stop requests are signals noted in a flag.
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "Terminal.h"

namespace platform {

namespace {

volatile sig_atomic_t stop_requested = 0;

void NoteStopRequest(int) { stop_requested = 1; }

}  // namespace

std::vector<std::optional<std::string>> ProgramArguments(int argc, char** argv) {
  std::vector<std::optional<std::string>> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

bool IsTerminal(Stream stream) {
  return isatty(stream == Stream::kOutput ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

void WriteRedirectedInConsoleCodePage() {}

void WriteText(Stream stream, std::string_view text) {
  const int fd = stream == Stream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // a closed pipe: nobody reads on
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string NameText(std::string_view bytes) { return std::string(bytes); }

std::optional<std::string> NameBytes(std::string_view text) { return std::string(text); }

bool IsFullPath(std::string_view path) { return path.starts_with('/'); }

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

bool IsDiskFile(std::FILE* file) {
  struct stat own;
  return fstat(fileno(file), &own) == 0 && S_ISREG(own.st_mode);
}

bool SyncFile(std::FILE* file) {
  return std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

void CatchStopRequests() {
  struct sigaction action = {};
  action.sa_handler = NoteStopRequest;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(signal_number, &action, nullptr);
  }
  // Output to a closed pipe fails as an error instead of ending the program mid-rename.
  signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() { return stop_requested != 0; }

}  // namespace platform
