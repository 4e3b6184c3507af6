#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/Library/LibraryRow.hpp"

namespace tallowmere {

// The rows of the records list that started on one calendar day, the day taken where each
// record was made (at its own stored UTC offset), so that travel does not move a record.
struct DayGroup {
  struct Day {
    int year = 0;
    int month = 0;
    int day = 0;
    auto operator<=>(const Day&) const = default;
  };

  Day day;
  marlowgate::Timestamp first;  // the start of the group's first row
  std::vector<LibraryRow> rows;

  // "2025-3-7": plain decimal numbers without leading zeros.
  std::string id() const { return idOf(day); }
  double length() const;
  bool operator==(const DayGroup&) const = default;

  static std::string idOf(const Day& day);
  // The calendar day of a moment at the moment's own offset.
  static Day dayOf(const marlowgate::Timestamp& moment);
  // Rows in list order make groups in the order of their first rows; rows of a day that are not
  // next to each other still join one group.
  static std::vector<DayGroup> group(const std::vector<LibraryRow>& rows);
  // The same groups as places: each group's day and the positions of its rows, in order.
  struct Places {
    Day day;
    std::vector<std::size_t> rows;
  };
  static std::vector<Places> places(const std::vector<LibraryRow>& rows);
};

}  // namespace tallowmere
