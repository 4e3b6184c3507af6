#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"
#include "core/Events/UsageEvent.hpp"

namespace tallowmere {

// Where in the people screen a merge was asked for.
enum class PersonMergeSource { rename, menu, selection };

struct PeopleUsageEvents {
  static UsageEvent peopleScreenOpened() { return {"people_screen_opened", {}}; }
  static UsageEvent seriesScreenOpened() { return {"series_screen_opened", {}}; }
  static UsageEvent personDeleted(std::int64_t records, bool hadVoice) {
    return {"person_deleted", {{"records", records}, {"hadVoice", hadVoice}}};
  }
  static UsageEvent personMerged(std::int64_t records, PersonMergeSource from);
  // "record_edited" for the people of one record.
  static UsageEvent recordPeopleEdited() { return {"record_edited", {{"field", std::string("people")}}}; }
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::PersonMergeSource> {
  using E = tallowmere::PersonMergeSource;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{
      {{E::rename, "rename"}, {E::menu, "menu"}, {E::selection, "selection"}}};
};
