// A folder's entries as the kernel reports them, read ahead on a second
// thread for a large folder, so that the kernel's part of a listing (about
// half of it) runs beside the caller's part rather than before it.
#pragma once

#include <functional>

namespace platform {

// What is told of each entry: its name and kind (readdir's d_type).
using EntryHandler = std::function<void(const char* name, unsigned char kind)>;

// Calls each with every entry of the folder open on folder_fd, in the order
// the kernel reports them, all on the calling thread. A folder of a few
// thousand entries is read on this thread alone. The descriptor stays open;
// reading stops at the first error (a signal's interruption is no error).
// Returns 0, or the error reading stopped at.
int ReadEntries(int folder_fd, const EntryHandler& each);

}  // namespace platform
