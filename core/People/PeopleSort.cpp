/*
 * Sorts positions instead of the keys, so a caller can apply the order to its own rows. The three
 * figures sort from highest to lowest and fall through to the name when equal.
 */
#include "core/People/PeopleSort.hpp"

#include <algorithm>
#include <numeric>

#include "core/Formatting/StandardCollation.hpp"

namespace tallowmere {

namespace {

// An absent date counts as the most distant past.
std::int64_t moment(const std::optional<marlowgate::Timestamp>& last) {
  return last ? last->millisecondsSince1970 : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

std::vector<std::size_t> sortedOrder(const std::vector<PeopleSortKey>& keys, PeopleSort sort,
                                     const StandardCollation& collation) {
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  // By `mostRecords`, Cy with 5, Al with 2 and Bo with 5 give 2, 0, 1: Bo and Cy tie and go by
  // name.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t left, std::size_t right) {
    const auto& a = keys[left];
    const auto& b = keys[right];
    switch (sort) {
      case PeopleSort::name:
        break;
      case PeopleSort::mostRecords:
        if (a.records != b.records) return a.records > b.records;
        break;
      case PeopleSort::mostRecent:
        // An entry without a date comes after the dated ones.
        if (moment(a.last) != moment(b.last)) return moment(a.last) > moment(b.last);
        break;
      case PeopleSort::mostTime:
        if (a.seconds != b.seconds) return a.seconds > b.seconds;
        break;
    }
    return collation.less(a.name, b.name);
  });
  return order;
}

}  // namespace tallowmere
