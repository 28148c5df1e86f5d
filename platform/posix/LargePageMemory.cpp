// Large-page memory: anonymous mappings, aligned and advised for large pages.
#include "LargePageMemory.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace platform {

namespace {

// The large page of x86-64 and of 64-bit Arm with 4 KiB pages.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

constexpr std::size_t WholePages(std::size_t bytes) {
  return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

// Whether a request is mapped in large pages; any other goes to the free store.
constexpr bool InLargePages(std::size_t bytes, std::size_t alignment) {
  return bytes >= kLargePage && alignment <= kLargePage;
}

class LargePages final : public std::pmr::memory_resource {
 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    if (!InLargePages(bytes, alignment)) {
      return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    // One page more than asked for, then trimmed to the large-page boundary
    // within it: the kernel can back only aligned ranges with large pages.
    const std::size_t size = WholePages(bytes);
    void* const mapped = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto first = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (first + kLargePage - 1) / kLargePage * kLargePage;
    if (start != first) munmap(mapped, start - first);
    munmap(reinterpret_cast<void*>(start + size), first + kLargePage - start);
    // Only advice: where the kernel has no large page to spare, small ones serve.
    madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
  }

  void do_deallocate(void* bytes_at, std::size_t bytes, std::size_t alignment) override {
    if (!InLargePages(bytes, alignment)) {
      std::pmr::new_delete_resource()->deallocate(bytes_at, bytes, alignment);
      return;
    }
    munmap(bytes_at, WholePages(bytes));
  }

  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
};

}  // namespace

std::pmr::memory_resource& LargePageMemory() {
  static LargePages* const memory = new LargePages;
  return *memory;
}

}  // namespace platform
