#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// A record whose deletion reached this computer from the service and was held for the person's
// answer. Never a title or a name.
struct HeldDeletion {
  enum class Reason { sharedUnproved, many };
  enum class Answer { kept };

  base::UUID recordID;
  std::int64_t revision = 0;  // of the tombstone as held; 0 when none came
  Reason reason = Reason::sharedUnproved;
  std::optional<base::UUID> otherAccountID;
  std::optional<Answer> answer;
  std::optional<marlowgate::Timestamp> answeredAt;
  marlowgate::Timestamp createdAt;

  const base::UUID& id() const { return recordID; }
  bool operator==(const HeldDeletion&) const = default;
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::HeldDeletion::Reason> {
  using E = tallowmere::HeldDeletion::Reason;
  static constexpr std::array<std::pair<E, std::string_view>, 2> cases{{
      {E::sharedUnproved, "shared_unproved"},
      {E::many, "many"},
  }};
};

template <>
struct base::EnumTexts<tallowmere::HeldDeletion::Answer> {
  using E = tallowmere::HeldDeletion::Answer;
  static constexpr std::array<std::pair<E, std::string_view>, 1> cases{{
      {E::kept, "kept"},
  }};
};
