#pragma once

#include "core/Localization/Key.hpp"

// Every key of the string catalogue as a named constant of namespace L10n, so that a misspelt key
// is a compile error rather than a dotted literal on screen. The lists live in Keys/*.inc.
namespace tallowmere::L10n {

#define TALLOWMERE_KEY(member, key) inline constexpr Key member{key};
#define TALLOWMERE_FORMAT_KEY(member, key, signature) inline constexpr FormatKey member{key, signature};
#include "core/Localization/Keys/AccountKeys.inc"
#include "core/Localization/Keys/LibraryWindowKeys.inc"
#include "core/Localization/Keys/PanelMeetingAndSettingsKeys.inc"
#include "core/Localization/Keys/ReportKeys.inc"
#include "core/Localization/Keys/SharingKeys.inc"
#undef TALLOWMERE_KEY
#undef TALLOWMERE_FORMAT_KEY

// The facts item of the View menu is titled like the facts pane's: one key under two names.
inline constexpr Key menuShowFacts = menuShowFactsPane;

}  // namespace tallowmere::L10n
