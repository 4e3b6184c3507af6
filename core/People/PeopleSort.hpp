#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/EnumText.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

class StandardCollation;

// The orders of the people and series screens, in the order of their menu.
enum class PeopleSort { name, mostRecords, mostRecent, mostTime };

// Which people the people screen lists, in the order of its menu.
enum class PeopleShow { everyone, spoke, onAListOnly, sharing };

// What an entry is sorted by.
struct PeopleSortKey {
  std::string name;
  std::int64_t records = 0;
  std::optional<marlowgate::Timestamp> last;
  double seconds = 0;
};

// The positions of `keys` in the order `sort` gives; ties go by name (a file browser's order),
// and entries equal under the whole rule keep their order.
std::vector<std::size_t> sortedOrder(const std::vector<PeopleSortKey>& keys, PeopleSort sort,
                                     const StandardCollation& collation);

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::PeopleSort> {
  using E = tallowmere::PeopleSort;
  static constexpr std::array<std::pair<E, std::string_view>, 4> cases{
      {{E::name, "name"}, {E::mostRecords, "mostRecords"}, {E::mostRecent, "mostRecent"}, {E::mostTime, "mostTime"}}};
};

template <>
struct base::EnumTexts<tallowmere::PeopleShow> {
  using E = tallowmere::PeopleShow;
  static constexpr std::array<std::pair<E, std::string_view>, 4> cases{
      {{E::everyone, "everyone"}, {E::spoke, "spoke"}, {E::onAListOnly, "onAListOnly"}, {E::sharing, "sharing"}}};
};
