/*
 * Plain values that DiagnosticsBuilder fills and that hold nothing but their data. Each struct
 * pairs its members with a constexpr tuple of key and member pointer, so code that walks a section
 * can do so without naming its members. The defaults matter, because the builder leaves a section
 * untouched when it was given no facts for it.
 */
#pragma once

// The sections of the diagnostics file about the account: its keys, record and recording sync, shares and sharing
// (DiagnosticsSections.hpp says what every section keeps to).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/DiagnosticsFile/DiagnosticsFields.hpp"
#include "core/Sync/SyncCounts.hpp"
#include "packages/formats/Timestamp.hpp"
#include "packages/logging/DiagnosticToken.hpp"

namespace tallowmere::diagnostics {

using marlowgate::DiagnosticToken;
using marlowgate::Timestamp;

struct Account {
  bool signedIn = false;
  // Empty when the builder has no account facts or the account holds no such time, so a reader
  // cannot tell the two apart from this field alone.
  std::optional<Timestamp> recoveryKeyShownAt{};
  std::optional<Timestamp> recoveryKeyMadeAt{};
  std::int64_t approvalsGiven = 0;
  std::int64_t approvalsReceived = 0;
  // Built from a word through DiagnosticToken::kept, which gives an optional, whereas
  // lastWebOpenAt is set whenever an opening is known. The time can therefore be present without
  // the word.
  std::optional<DiagnosticToken> lastWebOpen{};
  std::optional<Timestamp> lastWebOpenAt{};

  // The member pointers need their members declared above this line. A new member also needs an
  // entry here: without one it still takes part in operator== but is absent from the tuple.
  static constexpr std::tuple fields{field("signedIn", &Account::signedIn),
                                     field("recoveryKeyShownAt", &Account::recoveryKeyShownAt),
                                     field("recoveryKeyMadeAt", &Account::recoveryKeyMadeAt),
                                     field("approvalsGiven", &Account::approvalsGiven),
                                     field("approvalsReceived", &Account::approvalsReceived),
                                     field("lastWebOpen", &Account::lastWebOpen),
                                     field("lastWebOpenAt", &Account::lastWebOpenAt)};
  bool operator==(const Account&) const = default;
};

struct Keys {
  bool present = false;
  // One token for each copy the account lists, in the account's order and without merging
  // duplicates.
  std::vector<DiagnosticToken> copies{};

  static constexpr std::tuple fields{field("present", &Keys::present), field("copies", &Keys::copies)};
  bool operator==(const Keys&) const = default;
};

// The record sync's own counts, and whether sync is on.
struct Sync : SyncCounts {
  // Stands outside SyncCounts, so the builder can assign the whole base part in one step and set
  // this separately.
  bool on = false;

  // The inherited counts are named one by one. A count added to SyncCounts is copied along by the
  // builder's base assignment, yet stays out of this tuple until it gets its own entry.
  static constexpr std::tuple fields{field("on", &Sync::on),
                                     field("lastSuccessAt", &Sync::lastSuccessAt),
                                     field("pendingUploads", &Sync::pendingUploads),
                                     field("conflictsKept", &Sync::conflictsKept),
                                     field("revisionBehind", &Sync::revisionBehind),
                                     field("imagesPending", &Sync::imagesPending),
                                     field("imagesTooLarge", &Sync::imagesTooLarge),
                                     field("recordsWithoutTranscript", &Sync::recordsWithoutTranscript),
                                     field("imagesMissing", &Sync::imagesMissing),
                                     field("objectsUnreadable", &Sync::objectsUnreadable),
                                     field("passesLastHour", &Sync::passesLastHour),
                                     field("emptyPassesLastHour", &Sync::emptyPassesLastHour),
                                     field("lastPassAt", &Sync::lastPassAt),
                                     field("lastPassMilliseconds", &Sync::lastPassMilliseconds),
                                     field("deletionsUnproved", &Sync::deletionsUnproved),
                                     field("deletionsHeld", &Sync::deletionsHeld),
                                     field("deletionsKept", &Sync::deletionsKept),
                                     field("olderVersionsRefused", &Sync::olderVersionsRefused)};
  bool operator==(const Sync&) const = default;
};

// Three outcomes for three kinds of recording, kept as nine flat counts. The builder looks each
// one up by the kind names "audio", "screen" and "camera" and writes 0 for a kind that has no
// entry.
struct RecordingSyncSection {
  std::int64_t sentAudio = 0;
  std::int64_t sentScreen = 0;
  std::int64_t sentCamera = 0;
  std::int64_t waitingAudio = 0;
  std::int64_t waitingScreen = 0;
  std::int64_t waitingCamera = 0;
  std::int64_t failedAudio = 0;
  std::int64_t failedScreen = 0;
  std::int64_t failedCamera = 0;
  std::int64_t downloads = 0;
  // Only the size class is kept here, not the number of bytes. The default is the token a section
  // has when there are no recording sync facts.
  DiagnosticToken downloadedBytesBucket{"under_100mb"};
  // The stored answer's own spelling: "notAsked", "yes" or "no" (not a token: it has a capital).
  std::string answer = "notAsked";

  static constexpr std::tuple fields{field("sentAudio", &RecordingSyncSection::sentAudio),
                                     field("sentScreen", &RecordingSyncSection::sentScreen),
                                     field("sentCamera", &RecordingSyncSection::sentCamera),
                                     field("waitingAudio", &RecordingSyncSection::waitingAudio),
                                     field("waitingScreen", &RecordingSyncSection::waitingScreen),
                                     field("waitingCamera", &RecordingSyncSection::waitingCamera),
                                     field("failedAudio", &RecordingSyncSection::failedAudio),
                                     field("failedScreen", &RecordingSyncSection::failedScreen),
                                     field("failedCamera", &RecordingSyncSection::failedCamera),
                                     field("downloads", &RecordingSyncSection::downloads),
                                     field("downloadedBytesBucket", &RecordingSyncSection::downloadedBytesBucket),
                                     field("answer", &RecordingSyncSection::answer)};
  // The size class of the downloaded total, in decimal units with the lower edge inclusive.
  static DiagnosticToken bytesBucket(std::int64_t bytes);
  bool operator==(const RecordingSyncSection&) const = default;
};

// The builder assigns this struct from a braced list in member order. The members share one type,
// so reordering them would still compile and would put the numbers under the wrong keys.
struct SharesSection {
  std::int64_t sent = 0;
  std::int64_t claimed = 0;
  std::int64_t removed = 0;
  std::int64_t received = 0;

  static constexpr std::tuple fields{field("sent", &SharesSection::sent), field("claimed", &SharesSection::claimed),
                                     field("removed", &SharesSection::removed),
                                     field("received", &SharesSection::received)};
  bool operator==(const SharesSection&) const = default;
};

// Filled by position like SharesSection and from the same sharing facts, so both sections are
// either set together or both left at zero.
struct SharingSection {
  std::int64_t people = 0;
  std::int64_t recordsSharedAutomatically = 0;
  std::int64_t keptBack = 0;

  static constexpr std::tuple fields{field("people", &SharingSection::people),
                                     field("recordsSharedAutomatically", &SharingSection::recordsSharedAutomatically),
                                     field("keptBack", &SharingSection::keptBack)};
  bool operator==(const SharingSection&) const = default;
};

}  // namespace tallowmere::diagnostics
