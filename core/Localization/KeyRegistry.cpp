/*
 * Gathers the declared keys into one constant table by giving the list macros their own meaning
 * before including the lists.
 */
#include "core/Localization/KeyRegistry.hpp"

namespace tallowmere::L10n {
namespace {

// The trailing comma makes each declaration an array element; the member name is dropped.
#define TALLOWMERE_KEY(member, key) RegisteredKey{key, false, ""},
#define TALLOWMERE_FORMAT_KEY(member, key, signature) RegisteredKey{key, true, signature},
constexpr RegisteredKey kKeys[] = {
#include "core/Localization/Keys/AccountKeys.inc"
#include "core/Localization/Keys/LibraryWindowKeys.inc"
#include "core/Localization/Keys/PanelMeetingAndSettingsKeys.inc"
#include "core/Localization/Keys/ReportKeys.inc"
#include "core/Localization/Keys/SharingKeys.inc"
};
#undef TALLOWMERE_KEY
#undef TALLOWMERE_FORMAT_KEY

}  // namespace

std::span<const RegisteredKey> registeredKeys() { return kKeys; }

}  // namespace tallowmere::L10n
