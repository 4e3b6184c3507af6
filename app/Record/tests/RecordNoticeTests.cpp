/*
 * Checks which notice, if any, stands for a record without a usable transcript, by calling
 * RecordNotice::of directly with no view involved. The record's body and state go in, with an
 * optional kill switch and an optional used allowance; an optional notice comes out. Fixed texts
 * are expected by their localization key, so rewording one does not break a case, while sentences
 * with numbers filled in are spelled out in full.
 */
#include <gtest/gtest.h>

#include "app/Record/RecordNotice.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app {
namespace {

using Body = OpenRecord::Body;
using State = LibraryRowState;
using Action = RecordNotice::Action;

// A plain TEST has no fixture object to ask for the strings. The using-declaration makes english()
// public here, so it can be called as Words::english().
struct Words : testing::WidgetTest {
  using WidgetTest::english;
};

// Taking the type from the field lets a case pass anything the body can hold: lines, no speech, or
// a state such as Transcribing. Called with one argument, that state is the body and stands in
// place of lines; the second argument sets the record's own state beside them.
OpenRecord record(decltype(Body::value) body, LibraryRowState state = {}) {
  OpenRecord open;
  open.body.value = std::move(body);
  open.state = std::move(state);
  return open;
}

TEST(RecordNotice, SaysWhyThereIsNoTranscriptAndOffersWhatCanBeDone) {
  const auto& strings = Words::english();
  auto words = [&](L10n::Key key) { return strings.words(key); };
  const KillSwitch engineOff{TallowmereFeature::openAITranscription, "Transcription is paused for maintenance.", {}};
  struct Case {
    const char* name;
    OpenRecord open;
    // Serves twice: it is passed in, and the notice is expected to carry the same value back,
    // empty included.
    std::optional<KillSwitch> kill;
    std::optional<std::string> title;  // none: no notice
    std::optional<std::string> detail;
    // Empty means no progress at all, as for a failure; 0.0 means work under way whose fraction is
    // not known. For parts {1, 4, 0.5} one part is done and the second is half done: (1 + 0.5) / 4
    // = 0.375, and since the index counts from zero the title says part 2 of 4.
    std::optional<double> progress;
    // False only for the failed transcription that still has lines, where the notice stands above
    // them. The same timeout without lines is centred.
    bool centred;
    // Compared in order, so a refused key has to offer the settings before the retry.
    std::vector<Action> actions;
  };
  const std::vector<DisplayLine> someLines{DisplayLine{0, DisplayLine::Turn{}}};
  // The plain and the switched-off waiting cases differ only in the kill switch, which changes the
  // title and adds the way to the transcription settings. The two timeouts differ only in having
  // lines: title, detail and action stay the same.
  const Case cases[] = {
      {"lines alone", record(Body::Lines{someLines}), {}, std::nullopt, {}, {}, true, {}},
      {"lines of a failed transcription: the failure above them",
       record(Body::Lines{someLines}, {State::Failed{TranscriptionFailureReason::timedOut}}),
       {},
       words(L10n::libraryFailedTimedOut),
       words(L10n::libraryFailedTimedOutDetail),
       {},
       false,
       {Action::retry}},
      {"transcribing in parts",
       record(State::Transcribing{TranscriptionProgress{TranscriptionProgress::Parts{1, 4, 0.5}}}),
       {},
       "Transcribing part 2 of 4\u2026",
       {},
       0.375,
       true,
       {}},
      {"transcribing without progress",
       record(State::Transcribing{}),
       {},
       words(L10n::transcribing),
       {},
       0.0,
       true,
       {}},
      {"failed: the key was refused",
       record(State::Failed{TranscriptionFailureReason::keyRejected}),
       {},
       words(L10n::libraryFailedKeyRejected),
       words(L10n::libraryFailedDetail),
       {},
       true,
       {Action::openSettings, Action::retry}},
      {"failed: a service that offers no transcription says what to do instead",
       record(State::Failed{TranscriptionFailureReason::serviceNotOffered}),
       {},
       words(L10n::libraryFailedServiceNotOffered),
       words(L10n::libraryFailedServiceNotOfferedDetail),
       {},
       true,
       {Action::openSettings, Action::retry}},
      {"failed: a certificate not trusted says so, not that the server did not answer",
       record(State::Failed{TranscriptionFailureReason::certificateRefused}),
       {},
       words(L10n::libraryFailedCertificateRefused),
       words(L10n::libraryFailedCertificateRefusedDetail),
       {},
       true,
       {Action::retry}},
      {"failed: timed out has its own detail",
       record(State::Failed{TranscriptionFailureReason::timedOut}),
       {},
       words(L10n::libraryFailedTimedOut),
       words(L10n::libraryFailedTimedOutDetail),
       {},
       true,
       {Action::retry}},
      {"importing", record(State::Importing{0.25}), {}, words(L10n::importing), {}, 0.25, true, {}},
      {"importing without a fraction", record(State::Importing{}), {}, words(L10n::importing), {}, 0.0, true, {}},
      {"no speech", record(Body::NoSpeech{}), {}, words(L10n::libraryNoSpeech), {}, {}, true, {}},
      {"waiting", record(State::Waiting{}), {}, words(L10n::waiting), {}, {}, true, {}},
      {"waiting for the computer that recorded it: what happens there, and what to do there",
       record(State::Waiting{true}),
       {},
       words(L10n::waitingOnAnotherComputer),
       words(L10n::waitingOnAnotherComputerDetail),
       {},
       true,
       {}},
      {"waiting on a switched-off engine",
       record(State::Waiting{}),
       engineOff,
       words(L10n::killSwitchWaiting),
       {},
       {},
       true,
       {Action::openTranscriptionSettings}},
      {"allowance used, its amount not known: no renewal day is made up",
       record(State::AllowanceUsed{}),
       {},
       words(L10n::libraryAllowanceUsedTitle),
       words(L10n::libraryAllowanceUsedPlayable),
       {},
       true,
       {Action::useOwnKey}},
      {"missing",
       record(State::Missing{}),
       {},
       words(L10n::libraryMissingTitle),
       words(L10n::libraryMissingDetail),
       {},
       true,
       {}},
      {"unreachable",
       record(State::Unreachable{}),
       {},
       words(L10n::libraryUnreachableTitle),
       words(L10n::libraryUnreachableDetail),
       {},
       true,
       {}},
  };
  for (const auto& c : cases) {
    const auto notice = RecordNotice::of(strings, c.open, c.kill);
    // Has to be an ASSERT: it guarantees that a notice and an expected title are present together,
    // so both can be dereferenced below.
    ASSERT_EQ(notice.has_value(), c.title.has_value()) << c.name;
    // Reached without a notice only when none was expected, as for lines alone; there is nothing
    // further to compare.
    if (!notice) continue;
    EXPECT_EQ(notice->title, *c.title) << c.name;
    EXPECT_EQ(notice->detail, c.detail) << c.name;
    // Exact comparison works because 0.25 and 0.375 have exact binary forms.
    EXPECT_EQ(notice->progress, c.progress) << c.name;
    EXPECT_EQ(notice->centred, c.centred) << c.name;
    EXPECT_EQ(notice->actions, c.actions) << c.name;
    EXPECT_EQ(notice->killSwitch, c.kill) << c.name;
  }
}

// A record held by the used-up allowance: its amount and renewal day once the allowance call told
// them, and only what stays possible before.
TEST(RecordNotice, AHeldRecordTellsTheAllowanceAndItsRenewalDayOnceTheyAreKnown) {
  const auto& strings = Words::english();
  // A fixed day, so the expected "January 1" does not depend on when the test runs.
  const auto renews = std::chrono::sys_days(std::chrono::year(2027) / 1 / 1);
  struct Case {
    const char* shows;
    // The amount is in seconds: 72'000 / 3'600 is 20 hours, and 5'400 is 1 hour and 30 minutes.
    // When it is empty the detail shrinks to the sentence about playing the recording, which
    // otherwise follows on a second line.
    std::optional<UsedAllowance> allowance;
    std::string detail;
  };
  const std::vector<Case> cases{
      {"not known yet", std::nullopt, strings.words(L10n::libraryAllowanceUsedPlayable)},
      {"20 hours, renewing on the first", UsedAllowance{72'000, renews},
       "The 20 hours of this month are used up. They renew on January 1.\nYou can still play the recording."},
      {"90 minutes", UsedAllowance{5'400, renews},
       "The 1 hour, 30 minutes of this month are used up. They renew on January 1.\nYou can still play the recording."},
  };
  for (const auto& c : cases) {
    // Adds the case's name to every failure in this pass, so the checks below need no message of
    // their own.
    SCOPED_TRACE(c.shows);
    const auto notice = RecordNotice::of(strings, record(State::AllowanceUsed{}), std::nullopt, c.allowance);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title, strings.words(L10n::libraryAllowanceUsedTitle));
    EXPECT_EQ(notice->detail, c.detail);
    // The one action offered is the same whether or not the allowance is known.
    EXPECT_EQ(notice->actions, std::vector{Action::useOwnKey});
  }
}

}  // namespace
}  // namespace tallowmere::app
