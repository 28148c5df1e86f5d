// Memory for large lists in whole large pages where the kernel offers them: a
// million names then fill their blocks with a few hundred page faults instead
// of tens of thousands, each of which costs a trip into the kernel and, on a
// virtual machine, into the host as well.
#pragma once

#include <memory_resource>

namespace platform {

// One object for the whole process, never destroyed, so that lists kept to
// the end never outlive it. Requests of a large page or more are mapped on a
// large-page boundary and offered to the kernel for large pages; smaller ones
// go to the free store.
std::pmr::memory_resource& LargePageMemory();

}  // namespace platform
