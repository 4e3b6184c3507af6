/*
 * Tests how marks made for attendees land on the voices of a transcription result and which names
 * they then propose. Small builders make a result, attendees and marks with random ids; the tests
 * pass them to MarkLanding::compute and translate the voice ids it returns back into the labels A,
 * B and me. The first test covers the time window of a single mark, the others the proposals and
 * the list of attendees whose marks landed nowhere.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/Naming/MarkLanding.hpp"

namespace tallowmere {
namespace {

using Mark = RecordingDetails::Mark;
using Attendee = RecordingDetails::Attendee;
using Cut = RecordingDetails::Cut;
using MarkLanding::PersonProposal;
using MarkLanding::Unlanded;

// A result of one finished part in which each voice speaks under its own label: A is speaker 1,
// B speaker 2, and "me" is the person who recorded.
struct Speech {
  std::string voice;
  double start;
  double end;
};

// The ids are random but made once, so resultOf and the expectations see the same id for a label
// throughout a run.
const std::map<std::string, base::UUID>& voiceIDs() {
  static const std::map<std::string, base::UUID> ids = {
      {"A", base::UUID::random()}, {"B", base::UUID::random()}, {"me", base::UUID::random()}};
  return ids;
}

// The label of a segment reappears in the members of its voice, which ties speech to voice. A and
// B are listed even when they say nothing, unless onlyTheUser leaves them out; the user's voice is
// present in both cases and has no number.
TranscriptionResult resultOf(const std::vector<Speech>& speech, bool onlyTheUser = false) {
  TranscriptionResult result;
  TranscriptionResult::Track track;
  TranscriptionResult::Part part;
  part.state = TranscriptionResult::PartState::done;
  for (const Speech& s : speech) part.segments.push_back({Seconds(s.start), Seconds(s.end), "words", s.voice, {}});
  track.parts.push_back(part);
  result.tracks.push_back(track);
  auto voice = [&](const std::string& label, std::optional<std::int64_t> number, bool isUser) {
    TranscriptionResult::Voice v;
    v.id = voiceIDs().at(label);
    v.number = number;
    v.isUser = isUser;
    v.members = {{0, label}};
    return v;
  };
  // Stored with B first, so that candidate order must come from the numbers.
  if (!onlyTheUser) result.voices = {voice("B", 2, false), voice("A", 1, false)};
  result.voices.push_back(voice("me", std::nullopt, true));
  return result;
}

Attendee attendee(const std::string& name) {
  Attendee a;
  a.id = base::UUID::random();
  a.name = name;
  return a;
}

Mark mark(const Attendee& who, double at) {
  Mark m;
  m.id = base::UUID::random();
  m.attendeeID = who.id;
  m.at = Seconds(at);
  return m;
}

// Gives nothing for a mark without a voice, and "?" for a voice id outside the fixture, which no
// case expects and which therefore fails the comparison.
std::optional<std::string> landedOn(const MarkLanding::Landing& landing, const Mark& m) {
  auto found = landing.voiceOfMark.find(m.id);
  if (found == landing.voiceOfMark.end()) return std::nullopt;
  for (const auto& [label, id] : voiceIDs())
    if (id == found->second) return label;
  return "?";
}

// For a mark at 10 the window runs from 4 to 12. In the first case A speaks for 5 seconds of it
// and B for 1, so A receives the mark.
TEST(MarkLanding, AMarkLandsOnTheVoiceSpeakingMostFromSixSecondsBeforeToTwoAfterWithinCuts) {
  const Attendee ann = attendee("Ann");
  struct Case {
    const char* name;
    std::vector<Speech> speech;
    double at;
    std::vector<double> cuts;
    double length;
    std::optional<std::string> voice;
  };
  // Some cases turn on small overlaps. With the mark at 99 the window stops at 100, so A has 0.5
  // seconds against 0.6 for B; without that end A would have 1.5 and win. With a cut at 11 the
  // window is 4 to 11, which A only touches, so 0.2 seconds are enough for B. A mark at 107 would
  // start its window at 101, past the length of 100, so nothing is left to overlap.
  const std::vector<Case> cases = {
      {"the voice with more speech in the window wins", {{"A", 4, 9}, {"B", 9, 10}}, 10, {}, 100, "A"},
      {"speech more than six seconds before does not count", {{"A", 0, 3.9}, {"B", 9, 9.5}}, 10, {}, 100, "B"},
      {"speech up to two seconds after counts", {{"A", 10.5, 12}, {"B", 3, 4.2}}, 10, {}, 100, "A"},
      {"the window does not start below zero", {{"A", 0, 1}}, 3, {}, 100, "A"},
      {"the window ends at the recording's length", {{"A", 99.5, 101}, {"B", 94, 94.6}}, 99, {}, 100, "B"},
      {"a cut before the mark moves the start to it", {{"A", 4, 8.5}, {"B", 9, 10}}, 10, {9}, 100, "B"},
      {"a cut at the mark's time starts the window there", {{"A", 4, 10}, {"B", 10, 10.2}}, 10, {10}, 100, "B"},
      {"a cut after the mark ends the window", {{"A", 11, 12}, {"B", 9.8, 10}}, 10, {11}, 100, "B"},
      {"a cut at the window's end changes nothing", {{"A", 11, 12}, {"B", 9.8, 10}}, 10, {12}, 100, "A"},
      {"a mark far beyond the length lands nowhere", {{"A", 90, 100}}, 107, {}, 100, std::nullopt},
      {"speech only touching the window does not count", {{"A", 0, 4}}, 10, {}, 100, std::nullopt},
      {"equal overlap: the speech that starts earlier wins", {{"B", 5, 6}, {"A", 7, 8}}, 10, {}, 100, "B"},
      {"equal overlap and start: the lower number wins", {{"B", 5, 6}, {"A", 5, 6}}, 10, {}, 100, "A"},
      {"the user's own voice never receives a mark", {{"me", 4, 12}, {"B", 11.9, 12}}, 10, {}, 100, "B"},
  };
  for (const Case& c : cases) {
    const Mark m = mark(ann, c.at);
    std::vector<Cut> cuts;
    // Only the time of a cut differs between cases; its other values stay the same.
    for (double at : c.cuts) cuts.push_back({Seconds(at), Seconds(5), Cut::Cause::pause});
    const auto landing = MarkLanding::compute({m}, {ann}, resultOf(c.speech), c.length, cuts);
    EXPECT_EQ(landedOn(landing, m), c.voice) << c.name;
  }
}

TEST(MarkLanding, EachAttendeeIsProposedForTheVoiceMostOfTheirMarksLandedOn) {
  const Attendee ann = attendee("Ann"), bob = attendee("Bob"), cal = attendee("Cal"), dee = attendee("Dee");
  // A speaks around 10, 30 and 70 s; B around 50 and 90 s.
  const auto result = resultOf({{"A", 8, 11}, {"A", 28, 31}, {"B", 48, 51}, {"A", 68, 71}, {"B", 88, 91}});
  // The marks are passed out of time order, yet the expected times are sorted: 10 before 30.
  const Mark ann1 = mark(ann, 30), ann2 = mark(ann, 10), ann3 = mark(ann, 50);  // two on A, one on B
  // The mark at 70 lands on A and the one at 50 on B, a tie of one each, which the earlier mark
  // settles for B.
  const Mark bob1 = mark(bob, 70), bob2 = mark(bob, 50);                        // one each: B is earlier
  const Mark cal1 = mark(cal, 9);                                               // on A, earlier than Ann
  const Mark dee1 = mark(dee, 200), dee2 = mark(dee, 150);                      // nowhere
  const auto landing = MarkLanding::compute({ann1, ann2, ann3, bob1, bob2, cal1, dee1, dee2},
                                            {ann, bob, cal, dee, attendee("Eve")}, result, 300, {});

  // A proposal lists only the times that landed on its own voice, so Ann's 50 is absent under A.
  // People on one voice are ordered by their first time there, Cal's 9 before Ann's 10.
  const std::map<base::UUID, std::vector<PersonProposal>> byVoice = {
      {voiceIDs().at("A"), {{cal.id, "Cal", {9}}, {ann.id, "Ann", {10, 30}}}},
      {voiceIDs().at("B"), {{bob.id, "Bob", {50}}}},
  };
  EXPECT_EQ(landing.byVoice, byVoice);
  EXPECT_EQ(landedOn(landing, ann3), "B") << "a mark against the majority keeps its own voice";
  EXPECT_EQ(landedOn(landing, bob1), "A");
  EXPECT_EQ(landing.unlanded, (std::vector<Unlanded>{{"Dee", 150, dee2.id}, {"Dee", 200, dee1.id}}))
      << "only attendees none of whose marks landed, by time; Eve without marks is nowhere";
}

TEST(MarkLanding, WithoutOtherVoicesEveryMarkOfEveryAttendeeIsUnlanded) {
  const Attendee ann = attendee("Ann"), bob = attendee("Bob");
  // The third mark belongs to an attendee who is not passed to compute. At time 1 it would head
  // the unlanded list if it were reported, but that list holds only Bob and Ann.
  const Mark a = mark(ann, 20), b = mark(bob, 5), stranger = mark(attendee("Gone"), 1);
  const auto landing = MarkLanding::compute({a, b, stranger}, {ann, bob}, resultOf({{"me", 0, 30}}, true), 30, {});
  EXPECT_TRUE(landing.byVoice.empty());
  EXPECT_TRUE(landing.voiceOfMark.empty());
  EXPECT_EQ(landing.unlanded, (std::vector<Unlanded>{{"Bob", 5, b.id}, {"Ann", 20, a.id}}));
}

TEST(MarkLanding, AMarkOfAnAttendeeNotGivenIsLandedButProposesNothing) {
  const Attendee ann = attendee("Ann");
  const Mark stranger = mark(attendee("Gone"), 10);
  // The window from 4 to 12 covers the speech from 8 to 11, so the mark gets its voice; with no
  // attendee to take a name from, it appears neither as a proposal nor as unlanded.
  const auto landing = MarkLanding::compute({stranger}, {ann}, resultOf({{"A", 8, 11}}), 30, {});
  EXPECT_EQ(landedOn(landing, stranger), "A");
  EXPECT_TRUE(landing.byVoice.empty());
  EXPECT_TRUE(landing.unlanded.empty());
}

}  // namespace
}  // namespace tallowmere
