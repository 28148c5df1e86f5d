// An entry list: the names a listing found, in the order they are shown, held
// in a few large blocks with one position a line rather than one allocation a
// name. What the listing makes, the run reads and the window shows, the same
// list throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ByteBlocks.h"

namespace conversion {

class EntryList {
 public:
  using Position = ByteBlocks::Position;

  EntryList() = default;
  EntryList(std::initializer_list<std::string_view> lines);
  EntryList(const EntryList& other);
  EntryList& operator=(const EntryList& other);
  EntryList(EntryList&&) noexcept = default;
  // Takes other's lines with the memory they are in, as moving does.
  EntryList& operator=(EntryList&& other) noexcept {
    if (this != &other) {
      bytes_ = std::move(other.bytes_);
      std::destroy_at(&lines_);
      std::construct_at(&lines_, std::move(other.lines_));
    }
    return *this;
  }

  // The lines kept in bytes at positions, in that order.
  EntryList(ByteBlocks bytes, std::pmr::vector<Position> positions)
      : bytes_(std::move(bytes)), lines_(std::move(positions)) {}

  // Keeps line after the lines listed so far.
  void Add(std::string_view line) { lines_.push_back(bytes_.Keep(line)); }

  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  std::string_view operator[](std::size_t index) const { return bytes_.At(lines_[index]); }
  // Asks for line index to be fetched into the processor's caches: lines in
  // list order lie far apart, in the order the folder was read.
  void Prefetch(std::size_t index) const { bytes_.Prefetch(lines_[index]); }

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    const_iterator(const EntryList* list, std::size_t index) : list_(list), index_(index) {}
    std::string_view operator*() const { return (*list_)[index_]; }
    const_iterator& operator++() { return ++index_, *this; }
    const_iterator operator++(int) { return {list_, index_++}; }
    difference_type operator-(const const_iterator& other) const {
      return static_cast<difference_type>(index_) - static_cast<difference_type>(other.index_);
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    const EntryList* list_ = nullptr;
    std::size_t index_ = 0;
  };
  using iterator = const_iterator;

  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  // The same lines in the same order.
  friend bool operator==(const EntryList& a, const EntryList& b);
  friend bool operator==(const EntryList& a, const std::vector<std::string>& b);

 private:
  ByteBlocks bytes_;
  std::pmr::vector<Position> lines_;  // where each line's name is kept, in order
};

}  // namespace conversion
