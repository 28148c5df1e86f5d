// EntryList's copies and comparison, a line at a time.
#include "EntryList.h"

#include <algorithm>

namespace conversion {

EntryList::EntryList(std::initializer_list<std::string_view> lines) {
  lines_.reserve(lines.size());
  for (const std::string_view line : lines) Add(line);
}

// Positions belong to the blocks they came from, so each line is kept anew.
EntryList::EntryList(const EntryList& other) {
  lines_.reserve(other.size());
  for (const std::string_view line : other) Add(line);
}

EntryList& EntryList::operator=(const EntryList& other) {
  // The copy is complete before the move replaces anything, so a failed allocation leaves this
  // list unchanged.
  if (this != &other) *this = EntryList(other);
  return *this;
}

bool operator==(const EntryList& a, const EntryList& b) {
  // Sizes are compared first because this std::equal reads b for as long as a lasts.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const EntryList& a, const std::vector<std::string>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace conversion
