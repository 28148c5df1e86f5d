// ListFiles: the plain files of a folder, in the order the window shows them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "EntryList.h"
#include "FileSystem.h"

namespace conversion {

// Shown alone when a folder has no file to list or cannot be listed.
inline constexpr char kNoFilesEntry[] = "none";

// The names of the files in folder_text ("<folder>" with its trailing separator,
// or empty for the current directory), skipping hidden, system, volume-label and
// directory entries and any name that is not one bare name; sorted by the
// locale's case-blind order, then by bytes among names that order calls equal;
// each name once.
// read_whole, when given, is told whether the folder was read to its end.
// progress, when given, is told how many files were found so far, once every
// kListingProgressStep entries read, so that a long listing can be told of.
using ListingProgress = std::function<void(std::size_t files_so_far)>;
inline constexpr std::size_t kListingProgressStep = 1024;
EntryList ListFiles(FileSystem& file_system, const std::string& folder_text,
                    bool* read_whole = nullptr, const ListingProgress& progress = {});

}  // namespace conversion
