#pragma once

#include <variant>

#include "base/UUID.hpp"

namespace tallowmere {

// Narrows the records list to the records of one person or of one meeting series.
struct LibraryListFilter {
  struct Person {
    base::UUID id;
    bool operator==(const Person&) const = default;
  };
  struct Series {
    base::UUID id;
    bool operator==(const Series&) const = default;
  };
  std::variant<Person, Series> value;
  bool operator==(const LibraryListFilter&) const = default;
};

// The screen the library window shows.
enum class LibraryScreen { records, people, series };

}  // namespace tallowmere
