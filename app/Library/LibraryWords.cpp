/*
 * Turns record states, speaker labels and voice states into localized text. Each function takes
 * the strings and the value to describe and keeps nothing between calls, so the same input gives
 * the same words. A record's line comes from `state`, which tests the kinds of state in a fixed
 * order and hands transcribing and stopped records to helpers; `stateDetail` adds a second line
 * for one waiting case. Both take the reason of a failure from one table, so a reason reads the
 * same in either place. `spokenSpeaker` builds on `voiceState` for voices whose name is a guess.
 */
#include "app/Library/LibraryWords.hpp"

#include <algorithm>
#include <cmath>

#include "core/Formatting/DisplayFormats.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/LibrarySentences.hpp"
#include "core/Localization/Sentences/MergeExportPeopleSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::LibraryWords {
namespace {

using A = L10n::Argument;
using State = LibraryRowState;

// One key for each reason. The switch has no default, so a compiler that checks switches over
// enums can point out a new reason without a case; until it has one, that reason falls through to
// the general words.
L10n::Key failureKey(TranscriptionFailureReason reason) {
  switch (reason) {
    case TranscriptionFailureReason::unreachable:
      return L10n::failedUnreachable;
    case TranscriptionFailureReason::certificateRefused:
      return L10n::failedCertificateRefused;
    case TranscriptionFailureReason::timedOut:
      return L10n::failedTimedOut;
    case TranscriptionFailureReason::keyRejected:
      return L10n::failedKeyRejected;
    case TranscriptionFailureReason::saveFailed:
      return L10n::failedSaveFailed;
    case TranscriptionFailureReason::serviceUnreachable:
      return L10n::failedServiceUnreachable;
    case TranscriptionFailureReason::serviceRefused:
      return L10n::failedServiceRefused;
    case TranscriptionFailureReason::serviceNotOffered:
      return L10n::failedServiceNotOffered;
    case TranscriptionFailureReason::ownServiceUnreachable:
      return L10n::failedOwnServiceUnreachable;
    case TranscriptionFailureReason::ownServiceRefused:
      return L10n::failedOwnServiceRefused;
    case TranscriptionFailureReason::other:
      break;
  }
  return L10n::failedOther;
}

// Counts parts only when the progress is of the parts kind with a total above zero; otherwise the
// plain word is used. With 0 of 4 done it reads part 1 of 4, with 2 done part 3, and with all 4
// done it stays at part 4.
std::string transcribing(const L10n::Strings& strings, const State::Transcribing& state) {
  const auto* parts = state.progress ? std::get_if<TranscriptionProgress::Parts>(&state.progress->value) : nullptr;
  if (!parts || parts->total <= 0) return strings.words(L10n::transcribing);
  // The part being worked on: never past the last one.
  return strings.fill(L10n::transcribingPartFormat,
                      {A::count("part", std::min(parts->done + 1, parts->total)), A::count("parts", parts->total)});
}

}  // namespace

std::string stoppedAt(const L10n::Strings& strings, double seconds) {
  // The nearest whole hour is tried first, then checked against the real length. 7200.5 seconds
  // round to 2 hours, half a second off, and read as 2 hours. 5400 seconds also round to 2, but
  // are 1800 seconds off, so they are told as a length. The test for more than 0 hours keeps a
  // length under a second from reading as zero hours.
  const double hours = std::round(seconds / 3600);
  if (hours > 0 && std::abs(hours * 3600 - seconds) < 1)
    return strings.fill(L10n::stoppedAtMaximumFormat,
                        {A::text("length", strings.hoursAndMinutes(static_cast<std::int64_t>(hours) * 3600,
                                                                   L10n::Strings::UnitWidth::wide))});
  return strings.fill(L10n::stoppedAtFormat,
                      {A::text("time", DisplayFormats::maximumLength(seconds, strings.locale()))});
}

// The first matching kind decides the line, and missingSeconds counts only for a failed record.
std::optional<std::string> state(const L10n::Strings& strings, const LibraryRowState& state, double missingSeconds) {
  if (const auto* s = state.as<State::Transcribing>()) return transcribing(strings, *s);
  if (const auto* s = state.as<State::VoicesToName>()) return L10n::voicesToName(strings, s->count);
  if (const auto* s = state.as<State::Failed>()) {
    // What failed comes first; the stretch the transcript lacks is told after it, never rounded
    // down to nothing.
    const std::string failure = strings.words(failureKey(s->reason));
    // Three cases: 75 missing seconds are told as a length, 0.4 as under a second, and 0 leaves
    // the failure alone.
    if (missingSeconds >= 1)
      return strings.fill(L10n::libraryFailedMissingFormat,
                          {A::text("failure", failure),
                           A::text("length", DisplayFormats::shortLength(missingSeconds, strings.locale()))});
    if (missingSeconds > 0)
      return strings.fill(L10n::libraryFailedMissingUnderASecondFormat, {A::text("failure", failure)});
    return failure;
  }
  if (const auto* s = state.as<State::Stopped>()) return stoppedAt(strings, s->maximumSeconds);
  if (state.is<State::Importing>()) return strings.words(L10n::importing);
  if (const auto* s = state.as<State::Merging>()) return L10n::merging(strings, s->joined, s->of);
  // The waiting cases run from the most telling to the least: failed on another computer, waiting
  // on another computer, plain waiting. The general test below matches every waiting record, so
  // moving it up would hide the other two.
  if (const auto* s = state.as<State::Waiting>(); s && s->failedThere) {
    // Without a computer name the format would have a gap, so separate words are used.
    if (s->failedThere->computer.empty()) return strings.words(L10n::failedOnAnotherComputerUnnamed);
    return strings.fill(L10n::failedOnAnotherComputerFormat, {A::text("computer", s->failedThere->computer)});
  }
  if (const auto* s = state.as<State::Waiting>(); s && s->onAnotherComputer)
    return strings.words(L10n::waitingOnAnotherComputer);
  // A used-up allowance reads as waiting, the same as a record that simply waits.
  if (state.is<State::Waiting>() || state.is<State::AllowanceUsed>()) return strings.words(L10n::waiting);
  if (state.is<State::Missing>()) return strings.words(L10n::libraryMissing);
  if (state.is<State::Unreachable>()) return strings.words(L10n::libraryUnreachable);
  return std::nullopt;
}

// Has words in just the case where `state` says the transcription failed on another computer: that
// line names the computer, this one gives the reason.
std::optional<std::string> stateDetail(const L10n::Strings& strings, const LibraryRowState& state) {
  const auto* waiting = state.as<State::Waiting>();
  if (!waiting || !waiting->failedThere) return std::nullopt;
  return strings.fill(L10n::failedOnAnotherComputerDetailFormat,
                      {A::text("failure", strings.words(failureKey(waiting->failedThere->reason)))});
}

std::string undoAction(const L10n::Strings& strings, LibraryUndoAction action) {
  // The key is put together from the action's text form, so each action needs a string under
  // "library.undo." plus that text, and changing the text form changes the key that is looked up.
  return strings.words("library.undo." + std::string(base::toText(action)));
}

std::string label(const L10n::Strings& strings, const SpeakerLabel& label) {
  if (const auto* user = std::get_if<SpeakerLabel::User>(&label.value)) {
    constexpr const char* space = " \t\n\r\f\v";
    // Blank means empty or nothing but these ASCII spaces. Once one other character is found, the
    // search from the end must find one too, so the length below is sound: "  abc " gives first 2,
    // last 4 and a length of 3.
    const auto first = user->name.find_first_not_of(space);
    if (first == std::string::npos) return strings.words(L10n::libraryMe);
    return user->name.substr(first, user->name.find_last_not_of(space) - first + 1);
  }
  if (const auto* named = std::get_if<SpeakerLabel::Named>(&label.value)) return named->name;
  if (const auto* unnamed = std::get_if<SpeakerLabel::Unnamed>(&label.value))
    return strings.fill(L10n::speakerFormat, {A::text("number", strings.number(unnamed->number))});
  return strings.words(L10n::notParticipant);
}

std::string voiceState(const L10n::Strings& strings, const VoiceState& state) {
  const auto* guess = std::get_if<VoiceState::Suggested>(&state.value);
  // A state that is neither a guess nor unnamed gives an empty string, which callers can take as
  // nothing to say.
  if (!guess) return std::holds_alternative<VoiceState::Unnamed>(state.value) ? strings.words(L10n::stateNoName) : "";
  // A guess without a moment is the one where two marks disagree, so there is no single time to
  // show.
  if (!guess->at) return strings.words(L10n::stateTwoGuesses);
  return strings.fill(L10n::stateGuessFormat, {L10n::Argument::text("time", ElapsedClock::panel(*guess->at))});
}

// Whatever is neither confirmed nor unnamed takes the guess sentence, with the words of
// `voiceState` telling where the guess came from.
std::string spokenSpeaker(const L10n::Strings& strings, const std::string& shown, const VoiceState& state) {
  using A = L10n::Argument;
  if (state.isConfirmed()) return shown;
  if (std::holds_alternative<VoiceState::Unnamed>(state.value))
    return strings.fill(L10n::chipUnnamedFormat, {A::text("name", shown)});
  return strings.fill(L10n::chipGuessFormat, {A::text("name", shown), A::text("state", voiceState(strings, state))});
}

}  // namespace tallowmere::app::LibraryWords
