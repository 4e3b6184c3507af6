/*
 * Builds the usage events about the program itself: its opening, settings, errors, daily state,
 * terms and updates. Each function names its kind, wraps its arguments as flags, counts or tokens
 * and returns what EventMaker::make builds, leaving it to the caller to record it. Most have a
 * fixed set of properties; updateChecked is the exception, since it leaves one out when there is
 * no value for it.
 */
#include "core/Events/ProgramEvents.hpp"

#include "core/Events/EventMaker.hpp"

namespace tallowmere::events {

using marlowgate::EventToken;
using marlowgate::EventValue;
using Kind = TallowmereEvent::Kind;

// The keys signedIn, syncOn and engine are the same as in dailyState, which lets both events be
// read alike; change them in both places. The bools are told apart by position alone, so a swapped
// call would still compile.
TallowmereEvent appOpened(bool signedIn, bool syncOn, usage::EngineWord engine, bool openedAtLogin) {
  return EventMaker::make(Kind::appOpened, {{"signedIn", EventValue::flag(signedIn)},
                                            {"syncOn", EventValue::flag(syncOn)},
                                            {"engine", EventValue::token(usage::token(engine))},
                                            {"openedAtLogin", EventValue::flag(openedAtLogin)}});
}

TallowmereEvent settingChanged(usage::ChangedSetting setting) {
  return EventMaker::make(Kind::settingChanged, {{"setting", EventValue::token(usage::token(setting))}});
}

TallowmereEvent featureUsed(usage::UsedFeature feature, usage::EntryMethod entry) {
  return EventMaker::make(Kind::featureUsed, {{"name", EventValue::token(usage::token(feature))},
                                              {"entry", EventValue::token(usage::token(entry))}});
}

TallowmereEvent diagnosticsSaved() { return EventMaker::make(Kind::diagnosticsSaved, {}); }

// Sends the code's literal and no message text, so the event does not depend on the wording or
// language shown to the person.
TallowmereEvent errorShown(ErrorCode code) {
  return EventMaker::make(Kind::errorShown, {{"code", EventValue::token(EventToken(literal(code)))}});
}

TallowmereEvent storeRebuilt(usage::StoreRebuildReason reason, std::int64_t records) {
  return EventMaker::make(Kind::storeRebuilt, {{"reason", EventValue::token(usage::token(reason))},
                                               {"records", EventValue::count(records)}});
}

TallowmereEvent loginItemChanged(bool on) {
  return EventMaker::make(Kind::loginItemChanged, {{"on", EventValue::flag(on)}});
}

// Takes a ready snapshot: nothing is counted or looked up here, so the caller must work out
// recordingsPreviousDay for the right day before calling.
TallowmereEvent dailyState(bool signedIn, bool syncOn, usage::EngineWord engine, std::int64_t records,
                           std::int64_t recordingsPreviousDay, bool loginItem) {
  return EventMaker::make(Kind::dailyState, {{"signedIn", EventValue::flag(signedIn)},
                                             {"syncOn", EventValue::flag(syncOn)},
                                             {"engine", EventValue::token(usage::token(engine))},
                                             {"records", EventValue::count(records)},
                                             {"recordingsPreviousDay", EventValue::count(recordingsPreviousDay)},
                                             {"loginItem", EventValue::flag(loginItem)}});
}

// Terms and policy have separate version numbers of the same type; keep the terms first, as a
// swapped call would compile.
TallowmereEvent termsAccepted(std::int64_t termsVersion, std::int64_t policyVersion) {
  return EventMaker::make(Kind::termsAccepted, {{"termsVersion", EventValue::count(termsVersion)},
                                                {"policyVersion", EventValue::count(policyVersion)}});
}

TallowmereEvent usageReportingTurnedOff() { return EventMaker::make(Kind::usageReportingTurnedOff, {}); }

TallowmereEvent acknowledgementsOpened(usage::AcknowledgementsSource from) {
  return EventMaker::make(Kind::acknowledgementsOpened, {{"from", EventValue::token(usage::token(from))}});
}

TallowmereEvent webOpened(usage::WebOpenSource from) {
  return EventMaker::make(Kind::webOpened, {{"from", EventValue::token(usage::token(from))}});
}

// Shares the key "build" with updateDeclined, so an offer and a refusal of the same build can be
// matched by its number.
TallowmereEvent updateOffered(std::int64_t build) {
  return EventMaker::make(Kind::updateOffered, {{"build", EventValue::count(build)}});
}

TallowmereEvent updateDeclined(std::int64_t build) {
  return EventMaker::make(Kind::updateDeclined, {{"build", EventValue::count(build)}});
}

// The key is "fromBuild", not the "build" of the offer, so the two numbers should not be compared
// as if they meant the same.
TallowmereEvent updateInstalled(std::int64_t fromBuild) {
  return EventMaker::make(Kind::updateInstalled, {{"fromBuild", EventValue::count(fromBuild)}});
}

TallowmereEvent updateRequired(std::int64_t minimumBuild, bool available) {
  return EventMaker::make(Kind::updateRequired, {{"minimumBuild", EventValue::count(minimumBuild)},
                                                 {"available", EventValue::flag(available)}});
}

// The build is optional because a check need not yield one.
TallowmereEvent updateChecked(usage::UpdateCheckOrigin from, usage::UpdateCheckOutcome outcome,
                              std::optional<std::int64_t> build) {
  // Held in a local, non-const list, unlike in the other functions, because a property may still
  // be added.
  marlowgate::EventProperties properties{{"from", EventValue::token(usage::token(from))},
                                         {"outcome", EventValue::token(usage::token(outcome))}};
  // Tests whether a build is present, not whether it is nonzero: a build of 0 is still sent, while
  // an empty optional leaves the key out altogether. A reader can thus tell "no build" from a
  // number.
  if (build) properties.push_back({"build", EventValue::count(*build)});
  return EventMaker::make(Kind::updateChecked, std::move(properties));
}

}  // namespace tallowmere::events
