#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "packages/formats/TextCases.hpp"

namespace marlowgate {

// The state one consent record sets.
enum class ConsentState { defaultOn, granted, declined, withdrawn };

inline constexpr std::array<ConsentState, 4> allConsentStates{ConsentState::defaultOn, ConsentState::granted,
                                                              ConsentState::declined, ConsentState::withdrawn};

// Only a default that was never answered and an explicit yes let anything leave the machine.
constexpr bool allows(ConsentState state) { return state == ConsentState::defaultOn || state == ConsentState::granted; }

constexpr auto textCases(ConsentState) {
  return std::to_array<TextCase<ConsentState>>({{ConsentState::defaultOn, "default_on"},
                                                {ConsentState::granted, "granted"},
                                                {ConsentState::declined, "declined"},
                                                {ConsentState::withdrawn, "withdrawn"}});
}
constexpr std::string_view toText(ConsentState state) { return caseText(state); }
constexpr std::optional<ConsentState> consentStateFromText(std::string_view text) {
  return caseFromText<ConsentState>(text);
}

// Who gave the answer of a consent record.
enum class ChangedBy { person, account };

constexpr auto textCases(ChangedBy) {
  return std::to_array<TextCase<ChangedBy>>({{ChangedBy::person, "person"}, {ChangedBy::account, "account"}});
}
constexpr std::string_view toText(ChangedBy by) { return caseText(by); }
constexpr std::optional<ChangedBy> changedByFromText(std::string_view text) { return caseFromText<ChangedBy>(text); }

// Where the terms were accepted.
enum class Surface { mac, iphone, web };

constexpr auto textCases(Surface) {
  return std::to_array<TextCase<Surface>>({{Surface::mac, "mac"}, {Surface::iphone, "iphone"}, {Surface::web, "web"}});
}
constexpr std::string_view toText(Surface surface) { return caseText(surface); }
constexpr std::optional<Surface> surfaceFromText(std::string_view text) { return caseFromText<Surface>(text); }

}  // namespace marlowgate
