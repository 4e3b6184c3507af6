#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/EnumText.hpp"

namespace marlowgate {

// The state one consent record sets.
enum class ConsentState { defaultOn, granted, declined, withdrawn };

// Who gave the answer of a consent record.
enum class ChangedBy { person, account };

// Where the terms were accepted: `linuxDesktop` ("linux") in this program; "mac" was written by
// the program's earlier versions and still reads. (Not plain `linux`: GNU mode defines it as a macro.)
enum class Surface { linuxDesktop, mac, iphone, web };

}  // namespace marlowgate

template <>
struct base::EnumTexts<marlowgate::ConsentState> {
  using E = marlowgate::ConsentState;
  static constexpr std::array<std::pair<E, std::string_view>, 4> cases{
      {{E::defaultOn, "default_on"}, {E::granted, "granted"}, {E::declined, "declined"}, {E::withdrawn, "withdrawn"}}};
};

template <>
struct base::EnumTexts<marlowgate::ChangedBy> {
  using E = marlowgate::ChangedBy;
  static constexpr std::array<std::pair<E, std::string_view>, 2> cases{
      {{E::person, "person"}, {E::account, "account"}}};
};

template <>
struct base::EnumTexts<marlowgate::Surface> {
  using E = marlowgate::Surface;
  static constexpr std::array<std::pair<E, std::string_view>, 4> cases{
      {{E::linuxDesktop, "linux"}, {E::mac, "mac"}, {E::iphone, "iphone"}, {E::web, "web"}}};
};

namespace marlowgate {

inline constexpr std::array<ConsentState, 4> allConsentStates = base::allCases<ConsentState>();

// Only a default that was never answered and an explicit yes let anything leave the machine.
constexpr bool allows(ConsentState state) { return state == ConsentState::defaultOn || state == ConsentState::granted; }

constexpr std::string_view toText(ConsentState state) { return base::toText(state); }
constexpr std::optional<ConsentState> consentStateFromText(std::string_view text) {
  return base::fromText<ConsentState>(text);
}
constexpr std::string_view toText(ChangedBy by) { return base::toText(by); }
constexpr std::optional<ChangedBy> changedByFromText(std::string_view text) { return base::fromText<ChangedBy>(text); }
constexpr std::string_view toText(Surface surface) { return base::toText(surface); }
constexpr std::optional<Surface> surfaceFromText(std::string_view text) { return base::fromText<Surface>(text); }

}  // namespace marlowgate
