/*
 * Maps consent states, answer givers and surfaces to their stored texts and back. Text that
 * matches no known value gives nullopt, so the caller has to decide what an unknown word means.
 */
#include "packages/consent/ConsentState.hpp"

namespace marlowgate {

std::string_view toText(ConsentState state) {
  switch (state) {
    case ConsentState::defaultOn:
      return "default_on";
    case ConsentState::granted:
      return "granted";
    case ConsentState::declined:
      return "declined";
    case ConsentState::withdrawn:
      return "withdrawn";
  }
  // Reached only by a value outside the enumerators; it then reads as a state that allows nothing.
  return "withdrawn";
}

std::optional<ConsentState> consentStateFromText(std::string_view text) {
  // Comparing with toText keeps both directions in step: a text changed there is read back here
  // without a second table.
  for (auto state : allConsentStates)
    if (toText(state) == text) return state;
  return std::nullopt;
}

std::string_view toText(ChangedBy by) { return by == ChangedBy::person ? "person" : "account"; }

std::optional<ChangedBy> changedByFromText(std::string_view text) {
  if (text == "person") return ChangedBy::person;
  if (text == "account") return ChangedBy::account;
  return std::nullopt;
}

std::string_view toText(Surface surface) {
  switch (surface) {
    case Surface::mac:
      return "mac";
    case Surface::iphone:
      return "iphone";
    case Surface::web:
      return "web";
  }
  return "mac";
}

std::optional<Surface> surfaceFromText(std::string_view text) {
  for (auto surface : {Surface::mac, Surface::iphone, Surface::web})
    if (toText(surface) == text) return surface;
  return std::nullopt;
}

}  // namespace marlowgate
