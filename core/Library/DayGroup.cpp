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

std::vector<DayGroup::Places> DayGroup::places(const std::vector<LibraryRow>& rows) {
  std::vector<Places> groups;
  // Days as numbers: a day's text is made for no row, only once per group by whoever wants it.
  std::unordered_map<std::int64_t, std::size_t> byDay;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Day day = dayOf(rows[i].startedAt);
    const std::int64_t key = (std::int64_t{day.year} * 16 + day.month) * 32 + day.day;
    auto [place, isNew] = byDay.try_emplace(key, groups.size());
    if (isNew) groups.push_back(Places{day, {}});
    groups[place->second].rows.push_back(i);
  }
  return groups;
}

std::vector<DayGroup> DayGroup::group(const std::vector<LibraryRow>& rows) {
  std::vector<DayGroup> groups;
  for (const auto& places : places(rows)) {
    DayGroup& group = groups.emplace_back(DayGroup{places.day, rows[places.rows.front()].startedAt, {}});
    group.rows.reserve(places.rows.size());
    for (std::size_t i : places.rows) group.rows.push_back(rows[i]);
  }
  return groups;
}

}  // namespace tallowmere
