/*
 * Turns the state of an open record into the words, progress and actions shown in place of its
 * transcript or above it. RecordNotice::of() tests the record's body one kind after another and
 * returns at the first match, so the order of its tests decides which notice wins. A failed
 * transcription takes its title, detail and actions from the same helpers whether or not lines
 * remain.
 */
#include "app/Record/RecordNotice.hpp"

#include <algorithm>

#include "app/Library/LibraryWords.hpp"
#include "app/Library/RecordRowTexts.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/AccountAndNotificationSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

namespace {

using Body = OpenRecord::Body;
using Action = RecordNotice::Action;

// The switch has no default, so a compiler that warns about unhandled enumerators can point to a
// reason added later; the return after it serves a value outside the listed ones.
L10n::Key failedTitle(TranscriptionFailureReason reason) {
  using R = TranscriptionFailureReason;
  switch (reason) {
    case R::unreachable:
      return L10n::libraryFailedUnreachable;
    case R::certificateRefused:
      return L10n::libraryFailedCertificateRefused;
    case R::timedOut:
      return L10n::libraryFailedTimedOut;
    case R::keyRejected:
      return L10n::libraryFailedKeyRejected;
    case R::saveFailed:
      return L10n::libraryFailedSaveFailed;
    case R::serviceUnreachable:
      return L10n::libraryFailedServiceUnreachable;
    case R::serviceRefused:
      return L10n::libraryFailedServiceRefused;
    case R::serviceNotOffered:
      return L10n::libraryFailedServiceNotOffered;
    case R::ownServiceUnreachable:
      return L10n::libraryFailedOwnServiceUnreachable;
    case R::ownServiceRefused:
      return L10n::libraryFailedOwnServiceRefused;
    case R::other:
      return L10n::libraryFailedOther;
  }
  return L10n::libraryFailedOther;
}

// Three reasons have a detail of their own and the rest share the general one: keyRejected, for
// example, has its own title but the shared detail.
L10n::Key failedDetail(TranscriptionFailureReason reason) {
  if (reason == TranscriptionFailureReason::timedOut) return L10n::libraryFailedTimedOutDetail;
  if (reason == TranscriptionFailureReason::certificateRefused) return L10n::libraryFailedCertificateRefusedDetail;
  if (reason == TranscriptionFailureReason::serviceNotOffered) return L10n::libraryFailedServiceNotOfferedDetail;
  return L10n::libraryFailedDetail;
}

// The view lays the buttons out in this order. A rejected key or a service not offered puts the
// settings before the retry; timedOut, for example, gives the retry alone.
std::vector<Action> failedActions(TranscriptionFailureReason reason) {
  if (reason == TranscriptionFailureReason::keyRejected || reason == TranscriptionFailureReason::serviceNotOffered)
    return {Action::openSettings, Action::retry};
  return {Action::retry};
}

// Without a detail the field stays empty, and the view then hides its detail line.
RecordNotice titled(const L10n::Strings& strings, L10n::Key title, std::optional<L10n::Key> detail = std::nullopt) {
  RecordNotice notice;
  notice.title = strings.words(title);
  if (detail) notice.detail = strings.words(*detail);
  return notice;
}

}  // namespace

std::optional<RecordNotice> RecordNotice::of(const L10n::Strings& strings, const OpenRecord& open,
                                             const std::optional<KillSwitch>& engineKillSwitch,
                                             const std::optional<UsedAllowance>& allowance) {
  const Body& body = open.body;
  if (body.as<Body::Lines>()) {
    // Body and state are read apart: the body says that lines can be shown, the state how the last
    // work ended. With a state other than Failed the lines stand alone.
    const auto* failed = open.state.as<LibraryRowState::Failed>();
    if (!failed) return std::nullopt;
    // The latest transcription failed but lines remain: the failure stands above them, with what
    // can be done about it (the recording itself finished; only its transcription did not).
    RecordNotice notice = titled(strings, failedTitle(failed->reason), failedDetail(failed->reason));
    notice.centred = false;
    notice.actions = failedActions(failed->reason);
    return notice;
  }
  if (const auto* transcribing = body.as<LibraryRowState::Transcribing>()) {
    RecordNotice notice;
    notice.title = LibraryWords::state(strings, LibraryRowState{*transcribing}, 0).value_or("");
    notice.progress = RecordRowTexts::transcriptionFraction(transcribing->progress);
    return notice;
  }
  if (const auto* failed = body.as<LibraryRowState::Failed>()) {
    RecordNotice notice = titled(strings, failedTitle(failed->reason), failedDetail(failed->reason));
    notice.actions = failedActions(failed->reason);
    return notice;
  }
  if (const auto* stopped = body.as<LibraryRowState::Stopped>()) {
    RecordNotice notice;
    notice.title = LibraryWords::stoppedAt(strings, stopped->maximumSeconds);
    notice.detail = strings.fill(
        L10n::libraryStoppedDetailFormat,
        {L10n::Argument::text("reason", DisplayFormats::maximumLength(stopped->maximumSeconds, strings.locale()))});
    notice.actions = {Action::transcribe};
    return notice;
  }
  if (const auto* importing = body.as<LibraryRowState::Importing>()) {
    RecordNotice notice = titled(strings, L10n::importing);
    // An import whose fraction is not known yet shows an empty bar rather than none.
    notice.progress = importing->fraction.value_or(0);
    return notice;
  }
  if (body.as<Body::NoSpeech>()) return titled(strings, L10n::libraryNoSpeech);
  // The tests run from the narrowest case to the widest: a failure on the other computer, then
  // waiting there, then the kill switch. A switched-off engine thus changes the notice just when
  // neither of the first two applies.
  if (const auto* waiting = body.as<LibraryRowState::Waiting>()) {
    // Failed on the computer that holds the recording: where and why, and what to do there.
    if (waiting->failedThere) {
      RecordNotice notice;
      notice.title = LibraryWords::state(strings, LibraryRowState{*waiting}, 0).value_or("");
      notice.detail = LibraryWords::stateDetail(strings, LibraryRowState{*waiting});
      return notice;
    }
    if (waiting->onAnotherComputer)
      return titled(strings, L10n::waitingOnAnotherComputer, L10n::waitingOnAnotherComputerDetail);
    if (!engineKillSwitch) return titled(strings, L10n::waiting);
    RecordNotice notice = titled(strings, L10n::killSwitchWaiting);
    notice.killSwitch = engineKillSwitch;
    notice.actions = {Action::openTranscriptionSettings};
    return notice;
  }
  if (body.as<LibraryRowState::AllowanceUsed>()) {
    // Without an allowance only what stays possible is said.
    RecordNotice notice = titled(strings, L10n::libraryAllowanceUsedTitle, L10n::libraryAllowanceUsedPlayable);
    // Known figures replace the general detail set above with one that names the cap and the
    // renewal.
    if (allowance)
      notice.detail = L10n::libraryAllowanceUsedDetail(strings, allowance->capSeconds, allowance->renewsAt);
    notice.actions = {Action::useOwnKey};
    return notice;
  }
  if (body.as<LibraryRowState::Missing>())
    return titled(strings, L10n::libraryMissingTitle, L10n::libraryMissingDetail);
  // What is left is taken as unreachable. A body kind added without a test of its own above would
  // also end up with these words.
  return titled(strings, L10n::libraryUnreachableTitle, L10n::libraryUnreachableDetail);
}

}  // namespace tallowmere::app
