#include "core/Library/DayGroup.hpp"

#include <chrono>
#include <unordered_map>

namespace tallowmere {

std::string DayGroup::idOf(const Day& day) {
  return std::to_string(day.year) + "-" + std::to_string(day.month) + "-" + std::to_string(day.day);
}

double DayGroup::length() const {
  double total = 0;
  for (const auto& row : rows) total += row.length;
  return total;
}

DayGroup::Day DayGroup::dayOf(const marlowgate::Timestamp& moment) {
  using namespace std::chrono;
  // No place on Earth is more than 18 hours from UTC; a stored offset beyond that names no time
  // zone and counts as UTC.
  constexpr std::int32_t furthestOffset = 18 * 3600;
  std::int32_t offset = moment.offsetSeconds;
  if (offset > furthestOffset || offset < -furthestOffset) offset = 0;
  // A fixed offset needs no time zone database: the local day is the day of the shifted moment.
  // Flooring keeps moments before 1970 on the right day.
  auto local = milliseconds(moment.millisecondsSince1970) + seconds(offset);
  year_month_day date{floor<days>(sys_time<milliseconds>(local))};
  return Day{static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
             static_cast<int>(static_cast<unsigned>(date.day()))};
}

std::vector<DayGroup> DayGroup::group(const std::vector<LibraryRow>& rows) {
  std::vector<DayGroup> groups;
  std::unordered_map<std::string, std::size_t> byID;
  for (const auto& row : rows) {
    Day day = dayOf(row.startedAt);
    auto [place, isNew] = byID.try_emplace(idOf(day), groups.size());
    if (isNew) groups.push_back(DayGroup{day, row.startedAt, {}});
    groups[place->second].rows.push_back(row);
  }
  return groups;
}

}  // namespace tallowmere
