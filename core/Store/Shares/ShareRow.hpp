#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "core/Service/ShareKind.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

enum class ShareState { pending, sent, claimed, withdrawn, deleted };
// The app a link was handed to.
enum class ShareSentVia { messages, mail, copy, other };

// A record shared with another person, as this computer made or received it. The link share's
// key lives only here and in the link: never in a log line, an event or the diagnostics.
struct ShareRow {
  base::UUID id;
  base::UUID recordID;
  std::optional<base::UUID> personID;
  ShareKind kind = ShareKind::link;
  ShareState state = ShareState::pending;
  std::optional<std::string> key;
  std::optional<std::string> link;
  std::optional<ShareSentVia> sentVia;
  bool asksOngoing = false;
  bool withImages = false;
  marlowgate::Timestamp createdAt;
  std::optional<marlowgate::Timestamp> sentAt;
  std::optional<marlowgate::Timestamp> claimedAt;
  std::optional<base::UUID> claimedByAccountID;
  std::optional<marlowgate::Timestamp> otherDeletedAt;
  std::optional<std::string> lastCode;
  // Filled only when read back; written by their own operations.
  std::optional<base::UUID> provedAccountID;
  std::optional<marlowgate::Timestamp> leftWithThemAt;
  bool isDeleted = false;
  std::optional<marlowgate::Timestamp> updatedAt;

  bool operator==(const ShareRow&) const = default;
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::ShareState> {
  using E = tallowmere::ShareState;
  static constexpr std::array<std::pair<E, std::string_view>, 5> cases{{
      {E::pending, "pending"},
      {E::sent, "sent"},
      {E::claimed, "claimed"},
      {E::withdrawn, "withdrawn"},
      {E::deleted, "deleted"},
  }};
};

template <>
struct base::EnumTexts<tallowmere::ShareSentVia> {
  using E = tallowmere::ShareSentVia;
  static constexpr std::array<std::pair<E, std::string_view>, 4> cases{{
      {E::messages, "messages"},
      {E::mail, "mail"},
      {E::copy, "copy"},
      {E::other, "other"},
  }};
};
