/*
 * Holds plain value records about the state of the program, built like those of the library
 * sections: members with defaults, a fields tuple that ties keys to members, and comparison by
 * value. Other code fills them in. Many members are optional, and the rule for reading them is
 * that an empty optional means no value was given, which is a different state from 0, false or a
 * default token.
 */
#pragma once

// The sections of the diagnostics file about the program itself: its configuration, updates, crash and problem reports,
// usage events and exports (DiagnosticsSections.hpp says what every section keeps to).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/DiagnosticsFile/DiagnosticsFields.hpp"
#include "packages/formats/Timestamp.hpp"
#include "packages/logging/DiagnosticToken.hpp"
#include "packages/logging/VersionText.hpp"

namespace tallowmere::diagnostics {

using marlowgate::DiagnosticToken;
using marlowgate::Timestamp;

// The default describes a bundled configuration with no version and no times. The members are set
// independently: changing source does not fill in fetchedAt or appliedAt, so code that replaces
// the configuration has to set each one it knows.
struct ConfigurationSection {
  std::optional<marlowgate::VersionText> version{};
  DiagnosticToken source{"bundled"};
  std::optional<Timestamp> fetchedAt{};
  std::optional<Timestamp> appliedAt{};
  std::int64_t killSwitchesOn = 0;
  std::int64_t minimumBuild = 0;
  bool updateRequired = false;

  static constexpr std::tuple fields{field("version", &ConfigurationSection::version),
                                     field("source", &ConfigurationSection::source),
                                     field("fetchedAt", &ConfigurationSection::fetchedAt),
                                     field("appliedAt", &ConfigurationSection::appliedAt),
                                     field("killSwitchesOn", &ConfigurationSection::killSwitchesOn),
                                     field("minimumBuild", &ConfigurationSection::minimumBuild),
                                     field("updateRequired", &ConfigurationSection::updateRequired)};
  bool operator==(const ConfigurationSection&) const = default;
};

// Apart from on and channel, everything here is optional and starts empty, so a default record has
// updates on, on the release channel, with no check on record.
struct UpdatesSection {
  bool on = true;
  DiagnosticToken channel{"release"};
  std::optional<Timestamp> lastCheckAt{};
  std::optional<std::int64_t> updatedFromBuild{};
  std::optional<std::int64_t> waitingBuild{};
  std::optional<DiagnosticToken> lastFailureCode{};
  // Three states: empty, false and true. Testing the optional itself in a condition asks only
  // whether a value is there, so a stored false passes such a test; read the value to learn the
  // answer.
  std::optional<bool> lastCheckByHand{};
  std::optional<DiagnosticToken> lastCheckOutcome{};

  static constexpr std::tuple fields{field("on", &UpdatesSection::on),
                                     field("channel", &UpdatesSection::channel),
                                     field("lastCheckAt", &UpdatesSection::lastCheckAt),
                                     field("updatedFromBuild", &UpdatesSection::updatedFromBuild),
                                     field("waitingBuild", &UpdatesSection::waitingBuild),
                                     field("lastFailureCode", &UpdatesSection::lastFailureCode),
                                     field("lastCheckByHand", &UpdatesSection::lastCheckByHand),
                                     field("lastCheckOutcome", &UpdatesSection::lastCheckOutcome)};
  bool operator==(const UpdatesSection&) const = default;
};

// The time is independent of the tally: nothing here makes lastSentAt present when sent is above
// 0.
struct CrashReportsSection {
  std::int64_t sent = 0;
  std::optional<Timestamp> lastSentAt{};
  std::int64_t waiting = 0;
  std::int64_t dropped = 0;

  static constexpr std::tuple fields{
      field("sent", &CrashReportsSection::sent), field("lastSentAt", &CrashReportsSection::lastSentAt),
      field("waiting", &CrashReportsSection::waiting), field("dropped", &CrashReportsSection::dropped)};
  bool operator==(const CrashReportsSection&) const = default;
};

// Has sent, waiting and lastSentAt in common with CrashReportsSection but shares no base with it,
// so a change to one of these members has to be made in both.
struct ReportsSection {
  std::int64_t sent = 0;
  std::int64_t waiting = 0;
  std::optional<Timestamp> lastSentAt{};
  std::optional<DiagnosticToken> lastFailureCode{};
  std::int64_t unseen = 0;
  std::optional<Timestamp> lastCheckedAt{};

  static constexpr std::tuple fields{field("sent", &ReportsSection::sent),
                                     field("waiting", &ReportsSection::waiting),
                                     field("lastSentAt", &ReportsSection::lastSentAt),
                                     field("lastFailureCode", &ReportsSection::lastFailureCode),
                                     field("unseen", &ReportsSection::unseen),
                                     field("lastCheckedAt", &ReportsSection::lastCheckedAt)};
  bool operator==(const ReportsSection&) const = default;
};

struct UsageEvents {
  // The default of vocabularyVersion below. UsageEvents{} therefore carries 8, and raising this
  // constant changes each record that does not set its own version. Being static, it is neither in
  // the list nor part of the comparison, while vocabularyVersion is in both.
  static constexpr std::int64_t currentVocabulary = 8;
  std::int64_t vocabularyVersion = currentVocabulary;
  std::optional<Timestamp> lastDailyState{};
  std::optional<Timestamp> lastBatchStoredAt{};
  std::int64_t rejectedSinceLaunch = 0;

  static constexpr std::tuple fields{field("vocabularyVersion", &UsageEvents::vocabularyVersion),
                                     field("lastDailyState", &UsageEvents::lastDailyState),
                                     field("lastBatchStoredAt", &UsageEvents::lastBatchStoredAt),
                                     field("rejectedSinceLaunch", &UsageEvents::rejectedSinceLaunch)};
  bool operator==(const UsageEvents&) const = default;
};

struct Exports {
  // Empty means no figure was given; 0 is a figure, and the two compare as unequal.
  std::optional<std::int64_t> lastWholeExportRecords{};
  std::int64_t stopped = 0;

  static constexpr std::tuple fields{field("lastWholeExportRecords", &Exports::lastWholeExportRecords),
                                     field("stopped", &Exports::stopped)};
  bool operator==(const Exports&) const = default;
};

}  // namespace tallowmere::diagnostics
