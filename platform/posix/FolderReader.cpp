// Batches of the kernel's directory records, read ahead by a second thread
// into a few buffers that the caller hands back once it is done with them.
#include "FolderReader.h"

#include <dirent.h>
#include <sys/mman.h>

#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

// One batch: as many records as the kernel fits, some 6,000 names.
constexpr std::size_t kBatchBytes = std::size_t{256} << 10;
// Batches read ahead at most: enough for the reader never to wait on the
// caller in a steady run, little enough to stay in the caches.
constexpr std::size_t kBatchesAhead = 4;

// Reads a batch of records into buffer: its size, 0 at the folder's end, or
// the error negated.
long ReadBatch(int folder_fd, char* buffer) {
  long size;
  do {
    size = getdents64(folder_fd, buffer, kBatchBytes);
  } while (size < 0 && errno == EINTR);
  return size < 0 ? -errno : size;
}

// Hands each record of a batch of size bytes to each.
void HandleBatch(const char* batch, std::size_t size, const EntryHandler& each) {
  for (std::size_t at = 0; at < size;) {
    const auto* record = reinterpret_cast<const dirent64*>(batch + at);
    each(record->d_name, record->d_type);
    at += record->d_reclen;
  }
}

// The batches' buffers, mapped apart from the free store, which would keep
// memory of this size for later: once read, they go back to the system.
class Buffers {
 public:
  Buffers()
      : bytes_(mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {
    if (bytes_ == MAP_FAILED) throw std::bad_alloc();
  }
  ~Buffers() { munmap(bytes_, kBytes); }
  Buffers(const Buffers&) = delete;
  Buffers& operator=(const Buffers&) = delete;

  char* operator[](std::size_t i) const { return static_cast<char*>(bytes_) + i * kBatchBytes; }

 private:
  static constexpr std::size_t kBytes = kBatchesAhead * kBatchBytes;
  void* const bytes_;
};

// The second thread and the buffers it fills, in the order it filled them.
class ReadAhead {
 public:
  ReadAhead(int folder_fd, const Buffers& buffers) : folder_fd_(folder_fd) {
    for (std::size_t i = 0; i < kBatchesAhead; ++i) free_.push_back(buffers[i]);
    reader_ = std::thread([this] { Read(); });
  }

  ~ReadAhead() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    reader_.join();
  }

  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next batch, waited for: its bytes and size, the size 0 at the end of
  // the folder and the error negated after one.
  std::pair<char*, long> Next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !filled_.empty(); });
    const std::pair<char*, long> batch = filled_.front();
    filled_.pop_front();
    return batch;
  }

  // Gives a batch's buffer back to be filled again.
  void Return(char* buffer) {
    {
      const std::lock_guard lock(mutex_);
      free_.push_back(buffer);
    }
    changed_.notify_all();
  }

 private:
  void Read() {
    for (;;) {
      char* buffer;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || !free_.empty(); });
        if (stopping_) return;
        buffer = free_.back();
        free_.pop_back();
      }
      const long size = ReadBatch(folder_fd_, buffer);
      {
        const std::lock_guard lock(mutex_);
        filled_.emplace_back(buffer, size);
      }
      changed_.notify_all();
      if (size <= 0) return;
    }
  }

  const int folder_fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<char*> free_;                    // buffers the reader may fill
  std::deque<std::pair<char*, long>> filled_;  // batches the caller has yet to take
  bool stopping_ = false;
  std::thread reader_;
};

}  // namespace

int ReadEntries(int folder_fd, const EntryHandler& each) {
  const Buffers buffers;
  int error = 0;
  // Reads up to count batches on this thread; false at the folder's end or
  // an error.
  const auto read_here = [&](int count) {
    for (int i = 0; i < count; ++i) {
      const long size = ReadBatch(folder_fd, buffers[0]);
      if (size <= 0) {
        error = static_cast<int>(-size);
        return false;
      }
      HandleBatch(buffers[0], static_cast<std::size_t>(size), each);
    }
    return true;
  };
  // The first two batches here: most folders end within the first, and need
  // no thread, nor more system calls than the C library's readdir makes.
  if (!read_here(2)) return error;
  std::optional<ReadAhead> ahead;
  try {
    ahead.emplace(folder_fd, buffers);
  } catch (const std::system_error&) {
    // No thread to be had: the rest is read here too.
    while (read_here(1)) {
    }
    return error;
  }
  for (;;) {
    const auto [bytes, size] = ahead->Next();
    if (size <= 0) return static_cast<int>(-size);
    HandleBatch(bytes, static_cast<std::size_t>(size), each);
    ahead->Return(bytes);
  }
}

}  // namespace platform
