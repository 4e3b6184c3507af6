#pragma once

#include <cstdint>
#include <optional>

#include "core/Events/EventWords.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Logging/ErrorCode.hpp"

// What usage events tell of the program itself: opening, settings and features, errors shown,
// the store rebuilt, the daily state, terms and usage reporting, pages opened and updates.
// Each function builds the one event of its name, in the order the vocabulary documents list them.
namespace tallowmere::events {

TallowmereEvent appOpened(bool signedIn, bool syncOn, usage::EngineWord engine, bool openedAtLogin);
TallowmereEvent settingChanged(usage::ChangedSetting setting);
TallowmereEvent featureUsed(usage::UsedFeature feature, usage::EntryMethod entry);
TallowmereEvent diagnosticsSaved();
TallowmereEvent errorShown(ErrorCode code);
TallowmereEvent storeRebuilt(usage::StoreRebuildReason reason, std::int64_t records);
TallowmereEvent loginItemChanged(bool on);
TallowmereEvent dailyState(bool signedIn, bool syncOn, usage::EngineWord engine, std::int64_t records,
                           std::int64_t recordingsPreviousDay, bool loginItem);
TallowmereEvent termsAccepted(std::int64_t termsVersion, std::int64_t policyVersion);
TallowmereEvent usageReportingTurnedOff();
TallowmereEvent acknowledgementsOpened(usage::AcknowledgementsSource from);
TallowmereEvent webOpened(usage::WebOpenSource from);
TallowmereEvent updateOffered(std::int64_t build);
TallowmereEvent updateDeclined(std::int64_t build);
TallowmereEvent updateInstalled(std::int64_t fromBuild);
TallowmereEvent updateRequired(std::int64_t minimumBuild, bool available);
TallowmereEvent updateChecked(usage::UpdateCheckOrigin from, usage::UpdateCheckOutcome outcome,
                              std::optional<std::int64_t> build);

}  // namespace tallowmere::events
