// Browse then Convert without a window, as one process: lists a folder and
// runs over it, to be timed beside other programs that rename files.
// Usage: zamblix_headless [--peak] FOLDER_TEXT   (--peak prints the peak KiB)
#include <cstdio>
#include <cstring>

#include "SystemFileSystem.h"
#include "BenchSupport.h"
#include "ConversionRun.h"
#include "FolderListing.h"
#include "HeadlessWindow.h"
#include "PosixFileSystem.h"

int main(int argc, char** argv) {
  const bool peak = argc == 3 && std::strcmp(argv[1], "--peak") == 0;
  if (argc != 2 && !peak) {
    std::fprintf(stderr, "usage: %s [--peak] FOLDER_TEXT\n", argv[0]);
    return 2;
  }
  platform::PosixFileSystem files;
  bench::HeadlessWindow window;
  window.folder_text = argv[argc - 1];
  window.FillFiles(conversion::ListFiles(files, window.folder_text));
  conversion::RunConversion(window, files, platform::SystemNameRule());
  if (peak) std::printf("%ld\n", bench::PeakKilobytes());
  return 0;
}
