/*
 * Works out the sentences and buttons of the sharing block from one agreement. The helpers switch
 * on the agreement's state and give the state word, the dated detail, the explaining line and the
 * buttons, which the last function gathers. A verified ask returns early with its own sentence and
 * the sent count. In each switch one state breaks out to the code below it, which therefore also
 * ends the function. Nothing is kept between calls.
 */
#include "app/Sharing/SharingFactsWords.hpp"

#include "app/Sharing/ShareDates.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

using Actor = SharingAgreement::Actor;
using Act = SharingFactsWords::Act;
using L10n::Argument;

std::string sharingFactsDate(const ShareDates& dates, const std::optional<SharingMoment>& at) {
  return dates.longDate(at).toStdString();
}

// Stopped shares the final return, so every path gives a word.
std::string sharingFactsStateWord(const L10n::Strings& strings, SharingState state) {
  switch (state) {
    case SharingState::asked:
      return strings.words(L10n::sharingFactsWaiting);
    case SharingState::on:
      return strings.words(L10n::sharingFactsOn);
    case SharingState::paused:
      return strings.words(L10n::sharingFactsPaused);
    case SharingState::stopped:
      break;
  }
  return strings.words(L10n::sharingFactsStopped);
}

// Who did it and when: the person's own act, or the other side's (also an account's deletion, or
// nobody recorded). None without the date.
std::optional<std::string> sharingFactsBy(const L10n::Strings& strings, const ShareDates& dates,
                                          const std::string& name, const std::optional<Actor>& actor,
                                          const std::optional<SharingMoment>& at) {
  if (!at) return std::nullopt;
  const auto date = Argument::text("date", sharingFactsDate(dates, at));
  // An empty actor never equals me, so an act with no recorded actor gets the sentence with the
  // other side's name.
  if (actor == Actor::me) return strings.fill(L10n::sharingFactsByYouFormat, {date});
  return strings.fill(L10n::sharingFactsByThemFormat, {Argument::text("name", name), date});
}

std::optional<std::string> sharingFactsDetail(const L10n::Strings& strings, const ShareDates& dates,
                                              const std::string& name, const SharingAgreement& agreement) {
  switch (agreement.state) {
    case SharingState::asked:
      // An ask already agreed and waiting has no dated detail; its line from sharingFactsLine
      // tells of it instead.
      if (agreement.agreedWaiting || !agreement.askedAt) return std::nullopt;
      return strings.fill(L10n::sharingFactsAskedFormat,
                          {Argument::text("date", sharingFactsDate(dates, agreement.askedAt))});
    case SharingState::on:
      if (!agreement.agreedAt) return std::nullopt;
      return strings.fill(L10n::sharingFactsSinceFormat,
                          {Argument::text("date", sharingFactsDate(dates, agreement.agreedAt))});
    case SharingState::paused:
      return sharingFactsBy(strings, dates, name, agreement.pausedBy, agreement.pausedAt);
    case SharingState::stopped:
      break;
  }
  return sharingFactsBy(strings, dates, name, agreement.stoppedBy, agreement.stoppedAt);
}

std::optional<std::string> sharingFactsLine(const L10n::Strings& strings, const std::string& name,
                                            const SharingAgreement& agreement) {
  switch (agreement.state) {
    case SharingState::on:
      return std::nullopt;
    case SharingState::paused:
      return strings.words(agreement.pausedBy == Actor::me ? L10n::sharingFactsPausedLine
                                                           : L10n::sharingFactsPausedByThemLine);
    case SharingState::stopped: {
      // Deletion is tested before the counts: with 3 sent and 2 received, the agreement still gets
      // a deleted sentence once sharedDeleted is set, and stoppedBy picks which one.
      if (agreement.sharedDeleted)
        return strings.words(agreement.stoppedBy == Actor::me ? L10n::sharingFactsStoppedDeletedByYou
                                                              : L10n::sharingFactsStoppedDeletedByThem);
      // Both directions are added: 3 sent and 2 received give 5 kept. A total of 0 gets a sentence
      // of its own without a number.
      const std::int64_t kept = agreement.sent + agreement.received;
      if (kept > 0) return strings.fill(L10n::sharingFactsStoppedKeptFormat, {Argument::count("count", kept)});
      return strings.words(L10n::sharingFactsStoppedNone);
    }
    case SharingState::asked:
      break;
  }
  if (agreement.agreedWaiting)
    return strings.fill(L10n::everyMeetingAgreedWaitingFormat, {Argument::text("name", name)});
  return strings.words(L10n::sharingFactsWaitingLine);
}

// The block lays the buttons out in the order returned here, and the identifiers are what its
// button method is asked for.
std::vector<SharingFactsWords::Button> sharingFactsButtons(const L10n::Strings& strings, const std::string& name,
                                                           const SharingAgreement& agreement) {
  const auto pause = SharingFactsWords::Button{Act::pause, strings.words(L10n::sharingFactsPause),
                                               "library.people.facts.sharing.pause"};
  const auto resume = SharingFactsWords::Button{Act::resume, strings.words(L10n::sharingFactsResume),
                                                "library.people.facts.sharing.resume"};
  const auto stop =
      SharingFactsWords::Button{Act::stop, strings.words(L10n::sharingFactsStop), "library.people.facts.sharing.stop"};
  switch (agreement.state) {
    case SharingState::on:
      return {pause, stop};
    case SharingState::paused:
      // Resume is offered only for my own pause; a pause by them, or by nobody recorded, leaves
      // just the stop.
      if (agreement.pausedBy == Actor::me) return {resume, stop};
      return {stop};
    case SharingState::stopped:
      return {{Act::askAgain, strings.words(L10n::everyMeetingOffer), "library.people.facts.sharing.askAgain"}};
    case SharingState::asked:
      break;
  }
  // Checked before askedBy, so my own ask that was agreed and waits offers the other way of asking
  // and not the cancel.
  if (agreement.agreedWaiting)
    return {{Act::askAnotherWay, strings.fill(L10n::everyMeetingAskSendFormat, {Argument::text("name", name)}),
             "library.people.facts.sharing.askOtherWay"}};
  if (agreement.askedBy == Actor::me)
    return {{Act::cancelAsk, strings.words(L10n::everyMeetingWaitingCancel), "library.people.facts.sharing.cancelAsk"}};
  // Their unverified ask offers nothing to press, and the block then leaves its button row out.
  return {};
}

}  // namespace

// For an agreement they paused, with a date, 3 sent and 0 received, the result holds the paused
// word, a detail with their name and the date, the line for a pause by them, both counts and the
// stop button alone.
SharingFactsWords SharingFactsWords::of(const L10n::Strings& strings, const ShareDates& dates, const std::string& name,
                                        const SharingAgreement& agreement) {
  SharingFactsWords words;
  // Filled before the early return, because the block shows this count for a verified ask too.
  words.sent = strings.fill(L10n::peopleRecordsFormat, {Argument::count("count", agreement.sent)});
  if (agreement.state != SharingState::asked)
    words.received = strings.fill(L10n::peopleRecordsFormat, {Argument::count("count", agreement.received)});
  if (agreement.state == SharingState::asked && agreement.askVerified) {
    words.theyAsked = strings.fill(
        L10n::sharingFactsTheyAskedFormat,
        {Argument::text("name", name), Argument::text("date", sharingFactsDate(dates, agreement.askedAt))});
    // The state, detail, line and buttons stay empty here; the block tests theyAsked and answers()
    // first and does not read them.
    return words;
  }
  words.state = sharingFactsStateWord(strings, agreement.state);
  words.detail = sharingFactsDetail(strings, dates, name, agreement);
  words.line = sharingFactsLine(strings, name, agreement);
  words.buttons = sharingFactsButtons(strings, name, agreement);
  return words;
}

}  // namespace tallowmere::app
