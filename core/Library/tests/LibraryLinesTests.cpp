/*
 * Checks how a record and its transcript become the lines, speakers, lane spans and messages shown
 * for it, and how pane, lane and kill-switch settings behave. Tests on LibraryTest make a model
 * over a fake app and settings store and then act through m.lines() or the model itself. Tests of
 * static functions pass plain values and need no model. The Fixture record feeds the line and lane
 * tests, so changing its times or names changes their expected values too. Most of the rest are
 * tables of cases, in which the text or index of a case appears when it fails.
 */
#include <gtest/gtest.h>

#include "core/Library/LibraryLines.hpp"
#include "core/Library/tests/LibraryFixture.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"

namespace tallowmere::library {
namespace {

using fixtures::voice;
using Body = OpenRecord::Body;
using State = LibraryRowState;
using Source = RecordingDetails::Source;

// The voice id comes from the number, so an entry matches turns and voice records made with the
// same number. The entry's own id is random, so two calls with equal arguments still give entries
// that differ.
Transcript::Name name(int voiceNumber, std::string text, bool notParticipant = false) {
  Transcript::Name entry;
  entry.id = base::UUID::random();
  entry.voiceID = voice(voiceNumber);
  entry.name = std::move(text);
  entry.notParticipant = notParticipant;
  return entry;
}

// A record of three parts joined into one: the person's own voice and Ada speak, a pause, a
// stretch that was not transcribed, a screenshot, and Bob named but never heard.
struct Fixture {
  RecordingDetails details;
  Transcript transcript;

  Fixture() {
    details.title = "Planning";
    details.startedAt = *Timestamp::fromText("2025-03-04T09:05:00.000+01:00");
    details.length = Seconds(120);
    // The cut at 20 falls between the turns that end at 10 and start at 25, and the image at 26
    // falls inside the turn from 25 to 30. The join at 30 meets the end of that turn.
    details.cuts = {fixtures::cut(20)};
    details.joins = std::vector{fixtures::join(30, "Second part")};
    details.images = {fixtures::image(1, 26)};
    RecordingDetails::Attendee grace;
    grace.name = "Grace";
    RecordingDetails::Attendee gone = grace;
    gone.name = "Gone";
    // A default Timestamp is still a set value, which is what marks this copy of Grace as deleted.
    // Neither attendee has a turn, so neither may turn up among the speakers.
    gone.deletedAt = Timestamp{};
    details.attendees = {grace, gone};

    transcript.voices = {fixtures::voiceRecord(1, true), fixtures::voiceRecord(2), fixtures::voiceRecord(3),
                         fixtures::voiceRecord(4)};
    // Ada's name carries outer spaces and an inner tab, so the expected "ada lovelace" shows
    // trimming, joining of inner white space and lower case at once. Voice 4 has a name but no
    // turn, and voice 3 has a turn but is marked as no participant.
    transcript.names = {name(2, "  Ada \t Lovelace "), name(4, "Bob"), name(3, "", true)};
    // The last turn starts and ends at 55. It still counts as one of the four turn lines, but it
    // must leave no span in the lanes.
    transcript.turns = {fixtures::turn(1, 0, 5, "Hello."), fixtures::turn(2, 6, 10, "Hi."),
                        fixtures::turn(2, 25, 30, "Back again."), fixtures::turn(3, 55, 55, "Mm.")};
    transcript.gaps = {fixtures::gap(40, 50)};
  }
};

// Counts lines by the position of their alternative in the content variant. The numbers used with
// it therefore depend on the order in which DisplayLine declares those alternatives; reordering
// them means changing the checks. A kind that does not occur reads as 0.
std::map<std::size_t, int> kinds(const std::vector<DisplayLine>& lines) {
  std::map<std::size_t, int> counted;
  for (const auto& line : lines) ++counted[line.content.index()];
  return counted;
}

TEST_F(LibraryTest, BuildsTheLinesAndSpeakersOfARecord) {
  auto& m = make();
  settingsStore->setString("Sam", "userName");
  int stated = 0;
  // Stands in for the step that fills in naming states. It hands the lines back unchanged and
  // counts its calls, so the test can tell that one build runs it once.
  m.lines().withStates = [&](std::vector<DisplayLine> lines) {
    ++stated;
    return lines;
  };
  Fixture f;
  auto built = m.lines().linesAndSpeakers(f.details, f.transcript);
  EXPECT_EQ(built.speakers, (std::set<std::string>{"", "ada lovelace"}))
      << "the own voice as the empty name, cleaned and lower-cased names of voices that spoke only";
  EXPECT_EQ(stated, 1) << "the naming states are filled in";

  auto counted = kinds(built.lines);
  EXPECT_EQ(counted[0], 4) << "a line per turn";
  EXPECT_EQ(counted[1], 1) << "the pause";
  EXPECT_EQ(counted[3], 1) << "the stretch not transcribed";
  EXPECT_EQ(counted[4], 1) << "the join";
  EXPECT_EQ(counted[5], 1) << "the screenshot";
  // Each line's index must equal its place in the list, also where pauses, joins and images stand
  // between turns.
  for (std::size_t i = 0; i < built.lines.size(); ++i) EXPECT_EQ(built.lines[i].index, static_cast<std::int64_t>(i));
  ASSERT_TRUE(built.lines[0].turn());
  EXPECT_EQ(built.lines[0].turn()->speaker, SpeakerLabel{SpeakerLabel::User{"Sam"}});

  // Voices and names stay and only the turns go. Even the empty name of the person's own voice
  // must vanish, because speakers come from turns and not from the voice list.
  Transcript silent = f.transcript;
  silent.turns.clear();
  EXPECT_TRUE(m.lines().linesAndSpeakers(f.details, silent).speakers.empty());
}

// Lane spans are kept for a pair of record id and lines version. The steps below change the body,
// the version and the id in turn to show which of them makes the spans be worked out again.
TEST_F(LibraryTest, LaneSpansFollowTheTurnsOfTheShownLinesAndAreKeptPerLinesVersion) {
  auto& m = make();
  Fixture f;
  auto lines = m.lines().linesAndSpeakers(f.details, f.transcript).lines;
  OpenRecord record;
  record.id = base::UUID::random();
  record.body = Body{Body::Lines{lines}};
  m.setOpen(record);
  EXPECT_EQ(m.lines().shownLines(), lines);

  using Spans = std::map<base::UUID, std::vector<SecondsRange>>;
  // Voice 2 keeps two separate ranges, 6 to 10 and 25 to 30. Voice 3 has only the turn from 55 to
  // 55 and so gets no key at all, not an empty list.
  const Spans expected = {{voice(1), {{0, 5}}}, {voice(2), {{6, 10}, {25, 30}}}};
  EXPECT_EQ(m.lines().laneSpans(), expected) << "a turn of no length adds nothing";

  record.body = Body{Body::Lines{}};
  m.setOpen(record);
  EXPECT_EQ(m.lines().laneSpans(), expected) << "kept while the lines version stays";
  // Setting the open record does not raise the version by itself, as the check before shows. Code
  // that changes the lines of the same record has to raise it, or the old spans stay.
  m.lines().linesVersion.set(*m.lines().linesVersion + 1);
  EXPECT_EQ(m.lines().laneSpans(), Spans{});

  m.setOpen(record);
  record.id = base::UUID::random();
  record.body = Body{Body::Lines{lines}};
  m.setOpen(record);
  EXPECT_EQ(m.lines().laneSpans(), expected) << "another record is read afresh";
  // The id stays the same here, so the version must go up again before the change of body can
  // show. A body that holds a state instead of lines gives no lines and no spans.
  record.body = Body{State::Waiting{}};
  m.setOpen(record);
  m.lines().linesVersion.set(*m.lines().linesVersion + 1);
  EXPECT_TRUE(m.lines().laneSpans().empty());
  EXPECT_TRUE(m.lines().shownLines().empty());
}

TEST(LibraryBody, ShowsWhatTheStateSays) {
  const std::vector<DisplayLine> lines = {DisplayLine{0, DisplayLine::Silence{0, 30}}};
  const TranscriptionProgress halfway{TranscriptionProgress::Fraction{0.5}};
  struct Case {
    State state;
    std::optional<std::vector<DisplayLine>> lines;
    std::optional<Body> body;
  };
  // Failed, Waiting and Missing win over lines that exist, while VoicesToName and None give way to
  // them and show nothing without them. Merging is shown as importing with the share done: 1 of 4
  // gives 0.25, and 0 of 0 must give 0.0 instead of a division by zero.
  const std::vector<Case> cases = {
      {{State::Transcribing{halfway}}, std::nullopt, Body{State::Transcribing{halfway}}},
      {{State::VoicesToName{2}}, std::nullopt, std::nullopt},
      {{State::VoicesToName{2}}, lines, Body{Body::Lines{lines}}},
      {{State::Failed{TranscriptionFailureReason::timedOut}},
       lines,
       Body{State::Failed{TranscriptionFailureReason::timedOut}}},
      {{State::Stopped{7200}}, std::nullopt, Body{State::Stopped{7200}}},
      {{State::Importing{0.3}}, std::nullopt, Body{State::Importing{0.3}}},
      {{State::Merging{1, 4}}, std::nullopt, Body{State::Importing{0.25}}},
      {{State::Merging{0, 0}}, std::nullopt, Body{State::Importing{0.0}}},
      {{State::Waiting{}}, lines, Body{State::Waiting{}}},
      {{State::AllowanceUsed{}}, std::nullopt, Body{State::AllowanceUsed{}}},
      {{State::Missing{}}, lines, Body{State::Missing{}}},
      {{State::Unreachable{}}, std::nullopt, Body{State::Unreachable{}}},
      {{State::None{}}, std::nullopt, std::nullopt},
      {{State::None{}}, lines, Body{Body::Lines{lines}}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(LibraryLines::body(cases[i].state, cases[i].lines), cases[i].body) << "case " << i;
}

RecordingDetails::SourceSwitch toggle(double at, bool on, Source source = Source::system) {
  return RecordingDetails::SourceSwitch{Seconds(at), source, on};
}

TEST(LibrarySystemOff, FindsTheStretchesWithoutTheComputersOwnAudio) {
  struct Case {
    std::string shows;
    std::vector<Source> atStart;
    RecordingDetails::Origin origin;
    std::vector<RecordingDetails::SourceSwitch> switches;
    std::vector<SecondsRange> off;
  };
  const auto recorded = RecordingDetails::Origin::recorded;
  // "off for a while" gives its switches as 25 then 10, so they have to be put in order of time
  // first. Switches at the same second must keep their given order: off then on at 10 leaves
  // nothing, but the reverse would leave 10 to 60. In the repeated case the second off at 12
  // neither moves the start nor opens another stretch, so the result is 10 to 20.
  const std::vector<Case> cases = {
      {"never on", {Source::microphone}, recorded, {}, {{0, 60}}},
      {"an imported file never shows any", {}, RecordingDetails::Origin::file, {}, {}},
      {"on throughout", {Source::system}, recorded, {}, {}},
      {"off and on at the same second", {Source::system}, recorded, {toggle(10, false), toggle(10, true)}, {}},
      {"off for a while", {Source::system}, recorded, {toggle(25, true), toggle(10, false)}, {{10, 25}}},
      {"off to the end", {Source::system}, recorded, {toggle(50, false)}, {{50, 60}}},
      {"off from the start, then on", {}, recorded, {toggle(15, true)}, {{0, 15}}},
      {"a repeated switch and the microphone's switches change nothing",
       {Source::system},
       recorded,
       {toggle(5, false, Source::microphone), toggle(10, false), toggle(12, false), toggle(20, true)},
       {{10, 20}}},
      {"off exactly at the end", {Source::system}, recorded, {toggle(60, false)}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    RecordingDetails details;
    // A stretch still open after the last switch closes at this length, which is where 50 to 60
    // comes from. A switch off at 60 would give a stretch of no length and is dropped.
    details.length = Seconds(60);
    details.sourcesAtStart = c.atStart;
    details.source = c.origin;
    details.sourceSwitches = c.switches;
    EXPECT_EQ(LibraryLines::systemOff(details), c.off);
  }
}

RecordingDetails::Device device(double at, AudioDeviceKind kind, bool fellBack = false) {
  return RecordingDetails::Device{Seconds(at), kind,
                                  fellBack ? std::optional(RecordingDetails::Device::Reason::fallback) : std::nullopt};
}

TEST(LibraryMicrophoneStretches, FindsWhereTheBuiltInMicrophoneStoodIn) {
  using Kind = AudioDeviceKind;
  struct Case {
    std::string shows;
    std::vector<RecordingDetails::Device> devices;
    std::vector<MicrophoneStretch> stretches;
  };
  // The first fall-back has its devices out of order. Sorted, it opens at 30, stays open at 40
  // because the device is still the built-in one, and closes at 70 with the wired one. The usb
  // case shows that the fall-back reason opens a stretch whatever the kind of device. A stretch
  // with no later device has no end, instead of taking the record's length.
  const std::vector<Case> cases = {
      {"no devices", {}, {}},
      {"a fall-back until another device came",
       {device(70, Kind::wired), device(30, Kind::builtIn, true), device(40, Kind::builtIn)},
       {{30, 70}}},
      {"a fall-back to the end", {device(0, Kind::bluetooth), device(30, Kind::builtIn, true)}, {{30, std::nullopt}}},
      {"a device that falls back again opens the next stretch at once",
       {device(10, Kind::builtIn, true), device(20, Kind::usb, true), device(25, Kind::wired)},
       {{10, 20}, {20, 25}}},
      {"a built-in microphone chosen by the person is no stretch", {device(0, Kind::builtIn)}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    RecordingDetails details;
    RecordingDetails::Track system;
    system.source = Source::system;
    // This track would give a stretch from 0 in every case if devices were read from tracks other
    // than the microphone's.
    system.devices = {device(0, Kind::builtIn, true)};
    RecordingDetails::Track microphone;
    microphone.devices = c.devices;
    details.tracks = {system, microphone};
    EXPECT_EQ(LibraryLines::microphoneStretches(details), c.stretches);
  }
  EXPECT_TRUE(LibraryLines::microphoneStretches(RecordingDetails{}).empty()) << "no microphone track";
}

TEST_F(LibraryTest, KeepsTheVideoPaneShareWithinTheColumn) {
  struct Case {
    std::string shows;
    // The share in the settings before the model is made; none leaves the key unset.
    std::optional<double> before;
    std::optional<double> asked;
    bool record;
    std::optional<double> field;
    std::optional<std::int64_t> stored;
    // The percentage the event must carry; none means that no event may be recorded.
    std::optional<std::int64_t> percent;
  };
  // The share is clamped to 0 to 1 and stored in ten-thousandths, so 0.4444 becomes 4444 and is
  // recorded as 44 percent. For 0.125 the 12.5 percent round up to 13. Asking for none removes the
  // key and records nothing, although the case asks for a record.
  const std::vector<Case> cases = {
      {"above 1 is 1", std::nullopt, 1.7, false, 1.0, 10000, std::nullopt},
      {"below 0 is 0", 0.5, -0.2, true, 0.0, 0, 0},
      {"a share in between", std::nullopt, 0.4444, true, 0.4444, 4444, 44},
      {"none removes the setting", 0.5, std::nullopt, true, std::nullopt, std::nullopt, std::nullopt},
      {"an unchanged share still records the end of a drag", 0.125, 0.125, true, 0.125, 1250, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    // A new store and a new model for each case keep the stored share and the events of one case
    // out of the next.
    settingsStore = std::make_shared<MemoryStore>();
    if (c.before) settingsStore->setInteger(static_cast<std::int64_t>(*c.before * 10000), "videoPaneHeight");
    auto& m = make();
    m.setVideoPaneProportion(c.asked, c.record);
    EXPECT_EQ(*m.videoPaneProportion, c.field);
    EXPECT_EQ(settingsStore->integer("videoPaneHeight"), c.stored);
    auto recorded = events();
    if (c.percent) {
      ASSERT_EQ(recorded.size(), 1u);
      EXPECT_EQ(recorded[0].name, "video_pane_resized");
      EXPECT_EQ(recorded[0].properties.at("percent"), marlowgate::JSONValue(*c.percent));
    } else {
      EXPECT_TRUE(recorded.empty());
    }
  }
}

TEST_F(LibraryTest, StoresTheLanesChoiceAndRedrawsThePinnedRunOnlyWhenItChanges) {
  auto& m = make();
  m.lines().setLanesExpanded(true);
  // Checks that no value is stored at all. Lanes start out expanded, so setting true changes
  // nothing, and only the false below is written.
  EXPECT_FALSE(settingsStore->boolean("speakerLanesExpanded")) << "unchanged: nothing written";
  m.lines().setLanesExpanded(false);
  EXPECT_EQ(settingsStore->boolean("speakerLanesExpanded"), false);

  // Reading the count also resets it, so this call drops notices left from the steps above and
  // each later check counts only the step before it.
  notices();
  LibraryLines::PinnedRun run{3, DisplayLine::Turn{}, -4};
  m.lines().setPinnedRun(run);
  EXPECT_EQ(notices(), 1);
  m.lines().setPinnedRun(run);
  EXPECT_EQ(notices(), 0);
  // A change in the push alone makes the run a different one, so it has to be drawn again.
  run.push = -5;
  m.lines().setPinnedRun(run);
  EXPECT_EQ(notices(), 1);
  m.lines().setEditingInPinned(false);
  EXPECT_EQ(notices(), 0);
}

TEST_F(LibraryTest, ReportsTheKillSwitchesOfNamesAndOfTheChosenEngine) {
  auto& m = make();
  EXPECT_EQ(m.lines().namesKillSwitch(), std::nullopt);
  const KillSwitch local{TallowmereFeature::localTranscription, "Paused", std::nullopt};
  const KillSwitch names{TallowmereFeature::nameSuggestions, "Off", std::nullopt};
  // The switches and the engine are changed after the model is made, so both must be looked up at
  // the time of the question.
  app->killSwitches = {local, names};
  EXPECT_EQ(m.lines().namesKillSwitch(), names);
  // The local switch is still set here, but it concerns only the engine on this computer and must
  // not be reported for another one.
  app->chosenEngine = TranscriptionEngine::openAI;
  EXPECT_EQ(m.lines().engineKillSwitch(), std::nullopt);
  app->chosenEngine = TranscriptionEngine::onThisComputer;
  EXPECT_EQ(m.lines().engineKillSwitch(), local);
}

}  // namespace
}  // namespace tallowmere::library
