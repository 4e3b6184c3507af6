#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace marlowgate {

// The state one consent record sets.
enum class ConsentState { defaultOn, granted, declined, withdrawn };

inline constexpr std::array<ConsentState, 4> allConsentStates{ConsentState::defaultOn, ConsentState::granted,
                                                              ConsentState::declined, ConsentState::withdrawn};

// Only a default that was never answered and an explicit yes let anything leave the machine.
constexpr bool allows(ConsentState state) { return state == ConsentState::defaultOn || state == ConsentState::granted; }

std::string_view toText(ConsentState state);
std::optional<ConsentState> consentStateFromText(std::string_view text);

// Who gave the answer of a consent record.
enum class ChangedBy { person, account };

std::string_view toText(ChangedBy by);
std::optional<ChangedBy> changedByFromText(std::string_view text);

// Where the terms were accepted.
enum class Surface { mac, iphone, web };

std::string_view toText(Surface surface);
std::optional<Surface> surfaceFromText(std::string_view text);

}  // namespace marlowgate
