// Batches of the kernel's directory records, read ahead by a second thread
// into a few buffers that the caller hands back once it is done with them.
#include "FolderReader.h"

#include <dirent.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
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

using Handler = std::function<void(const char* name, unsigned char kind)>;

// Hands each record of a batch of size bytes to each.
void HandleBatch(const char* batch, std::size_t size, const Handler& each) {
  for (std::size_t at = 0; at < size;) {
    const auto* record = reinterpret_cast<const dirent64*>(batch + at);
    each(record->d_name, record->d_type);
    at += record->d_reclen;
  }
}

// The second thread and the buffers it fills, in the order it filled them.
class ReadAhead {
 public:
  explicit ReadAhead(int folder_fd) : folder_fd_(folder_fd) {
    for (auto& buffer : buffers_) {
      buffer = std::make_unique_for_overwrite<char[]>(kBatchBytes);
      free_.push_back(buffer.get());
    }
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
  // the folder and negative after an error.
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
      const long size = getdents64(folder_fd_, buffer, kBatchBytes);
      {
        const std::lock_guard lock(mutex_);
        filled_.emplace_back(buffer, size);
      }
      changed_.notify_all();
      if (size <= 0) return;
    }
  }

  const int folder_fd_;
  std::array<std::unique_ptr<char[]>, kBatchesAhead> buffers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<char*> free_;                    // buffers the reader may fill
  std::deque<std::pair<char*, long>> filled_;  // batches the caller has yet to take
  bool stopping_ = false;
  std::thread reader_;
};

}  // namespace

void ReadEntries(int folder_fd, const Handler& each) {
  // The first two batches here: most folders end within the first, and need
  // no thread, nor more system calls than the C library's readdir makes.
  const auto batch = std::make_unique_for_overwrite<char[]>(kBatchBytes);
  for (int i = 0; i < 2; ++i) {
    const long size = getdents64(folder_fd, batch.get(), kBatchBytes);
    if (size <= 0) return;
    HandleBatch(batch.get(), static_cast<std::size_t>(size), each);
  }
  ReadAhead ahead(folder_fd);
  for (;;) {
    const auto [bytes, size] = ahead.Next();
    if (size <= 0) return;
    HandleBatch(bytes, static_cast<std::size_t>(size), each);
    ahead.Return(bytes);
  }
}

}  // namespace platform
