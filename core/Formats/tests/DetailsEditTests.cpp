/*
 * Checks how edits change a recording's details and what the queries answer afterwards. The edit
 * tests start from a fresh meeting(), whose entries carry the time editStart, and mostly apply
 * operations with the later time t1, so a field that reads t1 was touched by the edit under test.
 * Removal leaves a tombstone: the entry stays in its list with a deletedAt time, a mark also with
 * a deletedReason, and presentMarks() and presentAttendees() pass it over. The last tests set
 * fields directly and check the values worked out from them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/Formats/RecordingDetails.hpp"

namespace {

using base::UUID;
using tallowmere::RecordingDetails;
using tallowmere::Seconds;
using tallowmere::Timestamp;
using Reason = RecordingDetails::Mark::DeletedReason;

// The fixture is built with this time and the edits under test use t1. The two differ only in
// their first value, so an unwanted stamp shows up as t1 where editStart is expected.
const Timestamp editStart{1'700'000'000'000, 3600};
const Timestamp t1{1'700'000'100'000, 3600};

// Only the last byte carries n, so n must stay within 0 to 255 to be unique: 256 would be cut to 0
// and equal id(0). The tests use 50 and 51 for things that do not exist, so the fixture must not
// take them.
UUID id(int n) {
  UUID u;
  u.bytes[15] = static_cast<std::uint8_t>(n);
  return u;
}

// Anna (1) with marks 10 at 5 s and 11 at 2 s; Ben (2) with mark 12 at 5 s; Cleo (3) removed earlier.
RecordingDetails meeting() {
  // The order of the addMark calls matters: 10 is stored before 12 and both stand at 5 s, which
  // the test of ties relies on. Cleo's removal also uses editStart, so the finished fixture still
  // has updatedAt equal to editStart.
  RecordingDetails d;
  d.id = id(99);
  d.createdAt = d.updatedAt = d.startedAt = editStart;
  d.title = "Weekly";
  d.addAttendee("Anna", id(1), editStart);
  d.addAttendee("Ben", id(2), editStart);
  d.addAttendee("Cleo", id(3), editStart);
  d.removeAttendee(id(3), editStart);
  d.addMark(id(1), 5, id(10), editStart);
  d.addMark(id(1), 2, id(11), editStart);
  d.addMark(id(2), 5, id(12), editStart);
  return d;
}

// Looks through tombstones too, which presentMarks() would hide. It throws on an unknown id, so a
// wrong id fails the test instead of giving a false match. The result refers into d.marks, so it
// must not be used after a call that may add a mark.
const RecordingDetails::Mark& markWithID(const RecordingDetails& d, const UUID& markID) {
  for (const auto& m : d.marks)
    if (m.id == markID) return m;
  throw std::runtime_error("no such mark");
}

TEST(DetailsEdits, EachOperationStampsTheDocumentOnlyWhenItsRuleSays) {
  // The text in what names the failing row, and stamps says whether updatedAt must become t1. Not
  // every call that changes no entry is silent: restoreMarks with an empty list, clearMarks
  // without marks and undoMoveMark of unknown marks still stamp.
  struct Case {
    const char* what;
    std::function<void(RecordingDetails&)> edit;
    bool stamps;
  };
  const std::vector<Case> cases = {
      {"setTitle with a new title", [](auto& d) { d.setTitle("Monthly", t1); }, true},
      {"setTitle with the same title", [](auto& d) { d.setTitle("Weekly", t1); }, false},
      {"renameAttendee of a present one", [](auto& d) { d.renameAttendee(id(1), "Anna", t1); }, true},
      {"renameAttendee of a removed one", [](auto& d) { d.renameAttendee(id(3), "C", t1); }, false},
      {"renameAttendee of an unknown one", [](auto& d) { d.renameAttendee(id(50), "X", t1); }, false},
      {"addAttendee", [](auto& d) { d.addAttendee("Dan", id(4), t1); }, true},
      {"removeAttendee of a present one", [](auto& d) { d.removeAttendee(id(2), t1); }, true},
      {"removeAttendee of a removed one", [](auto& d) { d.removeAttendee(id(3), t1); }, false},
      {"removeAttendee of an unknown one", [](auto& d) { d.removeAttendee(id(50), t1); }, false},
      {"restoreAttendee of a removed one", [](auto& d) { d.restoreAttendee(id(3), {}, t1); }, true},
      {"restoreAttendee of a present one", [](auto& d) { d.restoreAttendee(id(1), {}, t1); }, false},
      {"restoreMarks with an empty list", [](auto& d) { d.restoreMarks({}, t1); }, true},
      {"clearMarks of someone without marks", [](auto& d) { d.clearMarks(id(3), t1); }, true},
      {"addMark", [](auto& d) { d.addMark(id(1), 1, id(13), t1); }, true},
      {"deleteMark of a standing mark", [](auto& d) { d.deleteMark(id(10), Reason::removed, t1); }, true},
      {"deleteMark of an unknown mark", [](auto& d) { d.deleteMark(id(50), Reason::removed, t1); }, false},
      {"moveMark to another attendee", [](auto& d) { d.moveMark(id(10), id(2), t1); }, true},
      {"moveMark onto its own attendee", [](auto& d) { d.moveMark(id(10), id(1), t1); }, false},
      {"undoMoveMark of unknown marks", [](auto& d) { d.undoMoveMark(id(50), id(51), t1); }, true},
      {"noteScreenshotRead", [](auto& d) { d.noteScreenshotRead(0, t1); }, true},
  };
  for (const auto& c : cases) {
    // A new fixture per row keeps the stamp of one edit from hiding a missing stamp in the next.
    auto d = meeting();
    c.edit(d);
    EXPECT_EQ(d.updatedAt, c.stamps ? t1 : editStart) << c.what;
  }
}

TEST(DetailsEdits, NothingIsEverTakenOutOfAttendeesOrMarks) {
  auto d = meeting();
  auto before = d;
  d.removeAttendee(id(1), t1);
  d.clearMarks(id(2), t1);
  // Mark 12 was already deleted by clearMarks, so this also covers a second deletion of the same
  // mark.
  d.deleteMark(id(12), Reason::removed, t1);
  EXPECT_EQ(d.attendees.size(), before.attendees.size());
  EXPECT_EQ(d.marks.size(), before.marks.size());
  // Anna's marks 10 and 11 went with her and Ben's 12 was cleared, so none of the three is present
  // although all are still stored.
  EXPECT_TRUE(d.presentMarks().empty());
  EXPECT_EQ(d.presentAttendees().size(), 1u);  // Ben
}

TEST(DetailsEdits, RemovingAndRestoringAnAttendeeBringsBackExactlyTheMarksRemovedWithIt) {
  auto d = meeting();
  d.deleteMark(id(11), Reason::removed, editStart);  // deleted before the removal: must stay deleted
  auto tombstoned = d.removeAttendee(id(1), t1);
  // The returned list holds only what this removal deleted. Mark 11 was deleted earlier and is
  // left out, which lets the caller hand the list back to restoreAttendee without reviving it.
  EXPECT_EQ(tombstoned, std::vector<UUID>{id(10)});
  EXPECT_EQ(markWithID(d, id(10)).deletedReason, Reason::attendeeRemoved);
  EXPECT_EQ(markWithID(d, id(10)).deletedAt, t1);
  EXPECT_EQ(markWithID(d, id(12)).deletedAt, std::nullopt);  // Ben's mark

  // The ids come from the caller. Passing both of Anna's marks instead of this list would ask for
  // mark 11 back as well.
  d.restoreAttendee(id(1), tombstoned, t1);
  EXPECT_EQ(d.presentAttendees().size(), 2u);
  EXPECT_EQ(markWithID(d, id(10)).deletedAt, std::nullopt);
  EXPECT_EQ(markWithID(d, id(10)).deletedReason, std::nullopt);
  // Mark 11 keeps its own reason through the removal and the restoring, so neither step may
  // overwrite an earlier tombstone.
  EXPECT_EQ(markWithID(d, id(11)).deletedReason, Reason::removed);
}

TEST(DetailsEdits, RemovingAnAttendeeWithoutMarksStillTombstonesIt) {
  auto d = meeting();
  d.addAttendee("Dan", id(4), editStart);
  // An empty result means that no marks were deleted, not that the removal failed. The two checks
  // below prove that it took place.
  EXPECT_TRUE(d.removeAttendee(id(4), t1).empty());
  EXPECT_EQ(d.attendees.back().deletedAt, t1);
  EXPECT_EQ(d.attendees.back().updatedAt, t1);
}

TEST(DetailsEdits, PresentMarksAreSortedByTimeAndKeepTheirOrderOnTies) {
  auto d = meeting();
  d.addMark(id(2), 1, id(13), t1);
  std::vector<UUID> order;
  for (const auto& m : d.presentMarks()) order.push_back(m.id);
  // By time the marks are 13 at 1 s, 11 at 2 s, then 10 and 12 both at 5 s. The tie keeps the
  // stored order, so the sort has to be a stable one.
  EXPECT_EQ(order, (std::vector<UUID>{id(13), id(11), id(10), id(12)}));
  std::vector<UUID> anna;
  for (const auto& m : d.marksOf(id(1))) anna.push_back(m.id);
  // Anna's marks are sorted as well: 11 was added after 10 but stands at 2 s, before 5 s.
  EXPECT_EQ(anna, (std::vector<UUID>{id(11), id(10)}));
}

TEST(DetailsEdits, MovingAMarkReplacesItAndUndoBringsTheOriginalBack) {
  auto d = meeting();
  auto moved = d.moveMark(id(10), id(2), t1);
  ASSERT_TRUE(moved);
  // A move does not change the mark's attendee in place. It tombstones mark 10 and adds a new mark
  // with a new id for Ben, keeping the 5 s position but taking t1 as its creation time.
  EXPECT_NE(*moved, id(10));
  EXPECT_EQ(markWithID(d, id(10)).deletedReason, Reason::reassigned);
  const auto& fresh = markWithID(d, *moved);
  EXPECT_EQ(fresh.attendeeID, id(2));
  EXPECT_EQ(fresh.at, Seconds(5));
  EXPECT_EQ(fresh.createdAt, t1);

  // Undo takes the new mark first and the original second. The new one is tombstoned, not erased,
  // and the original loses both its deletedAt and its deletedReason.
  d.undoMoveMark(*moved, id(10), t1);
  EXPECT_EQ(markWithID(d, *moved).deletedReason, Reason::undone);
  EXPECT_EQ(markWithID(d, id(10)).deletedAt, std::nullopt);
  EXPECT_EQ(markWithID(d, id(10)).deletedReason, std::nullopt);
  EXPECT_EQ(markWithID(d, id(10)).updatedAt, t1);
}

TEST(DetailsEdits, MovingOntoTheSameAttendeeOrAnUnknownMarkChangesNothing) {
  // Mark 10 already belongs to attendee 1, and mark 50 does not exist. Both must give no new id
  // and leave the whole document equal to its copy, updatedAt included.
  for (UUID mark : {id(10), id(50)}) {
    auto d = meeting();
    auto before = d;
    EXPECT_EQ(d.moveMark(mark, id(1), t1), std::nullopt);
    EXPECT_EQ(d, before);
  }
}

TEST(DetailsEdits, DeletingADeletedMarkKeepsItsFirstReason) {
  auto d = meeting();
  // The two deletions differ in both reason and time, so the checks show that the second changed
  // neither.
  d.deleteMark(id(10), Reason::undone, editStart);
  d.deleteMark(id(10), Reason::removed, t1);
  EXPECT_EQ(markWithID(d, id(10)).deletedReason, Reason::undone);
  EXPECT_EQ(markWithID(d, id(10)).deletedAt, editStart);
}

TEST(DetailsEdits, RenamingPassesOverATombstoneWithTheSameIdentifier) {
  auto d = meeting();
  // Puts a removed entry with Anna's id in front of the present one. A search that stopped at the
  // first matching id would end at index 0 and never reach the Anna now at index 1.
  d.attendees.insert(d.attendees.begin(),
                     RecordingDetails::Attendee{id(1), editStart, editStart, editStart, "old Anna"});
  d.renameAttendee(id(1), "Anna B.", t1);
  EXPECT_EQ(d.attendees[0].name, "old Anna");
  EXPECT_EQ(d.attendees[1].name, "Anna B.");
  EXPECT_EQ(d.attendees[1].updatedAt, t1);
}

TEST(DetailsEdits, MarksAndCountersHoldWhatTheRulesSay) {
  struct Case {
    double second;
    double stored;
  };
  // Seconds are stored to three decimals, so 12.3456 becomes 12.346 and 0.00025 becomes 0. The
  // halfway value 7.0005 has to go up to 7.001.
  for (Case c : {Case{12.3456, 12.346}, Case{0.00025, 0}, Case{-0.0004, 0}, Case{7.0005, 7.001}}) {
    auto d = meeting();
    d.addMark(id(1), c.second, id(20), t1);
    EXPECT_DOUBLE_EQ(d.marks.back().at.value, c.stored) << c.second;
  }
  auto d = meeting();
  // A negative count adds nothing to the attendees but still counts as a screenshot read: after -3
  // and 2 the sums are 2 attendees and 2 screenshots, where plain addition would give -1
  // attendees.
  d.noteScreenshotRead(-3, t1);
  d.noteScreenshotRead(2, t1);
  EXPECT_EQ(d.screenshotsRead, 2);
  EXPECT_EQ(d.attendeesFromScreenshots, 2);
}

TEST(DetailsQueries, StoppedAtMaximumAwaitsTranscribeOnlyUntilAsked) {
  struct Case {
    RecordingDetails::State state;
    std::optional<RecordingDetails::EndReason> reason;
    std::optional<Timestamp> requested;
    bool awaits;
  };
  using S = RecordingDetails::State;
  using E = RecordingDetails::EndReason;
  // Only the first row meets all three conditions: finished, ended by the maximum and not yet
  // requested. The other rows each break one of them.
  for (const Case& c :
       {Case{S::finished, E::maximum, std::nullopt, true}, Case{S::finished, E::maximum, t1, false},
        Case{S::finished, E::finished, std::nullopt, false}, Case{S::recording, E::maximum, std::nullopt, false}}) {
    auto d = meeting();
    d.state = c.state;
    d.endReason = c.reason;
    d.transcribeRequestedAt = c.requested;
    EXPECT_EQ(d.isStoppedAtMaximumAwaitingTranscribe(), c.awaits);
  }
}

TEST(DetailsQueries, AudioSourcesComeFromTheOriginAndTheTracks) {
  using Src = RecordingDetails::Source;
  auto recorded = meeting();
  recorded.tracks.resize(1);
  recorded.tracks[0].source = Src::microphone;
  // The only track is the microphone's, yet system is listed too, so for this origin it does not
  // depend on a track.
  EXPECT_EQ(recorded.audioSources(), (std::vector<Src>{Src::microphone, Src::system}));
  auto imported = meeting();
  imported.source = RecordingDetails::Origin::file;
  // With the origin file nothing is assumed: no tracks means no sources, and one file track gives
  // just that source.
  EXPECT_TRUE(imported.audioSources().empty());
  imported.tracks.resize(1);
  imported.tracks[0].source = Src::file;
  EXPECT_EQ(imported.audioSources(), std::vector<Src>{Src::file});
}

TEST(VideoRecords, OffAndShownTimeFollowTheStartAndTheStretches) {
  using Cause = RecordingDetails::OffStretch::Cause;
  // The field off is the expected isOff and shown the expected shownTime at second. When off, the
  // time comes back unchanged; when on but before startedAt it is raised to startedAt, as 1.0
  // becomes 2.5 in the first row.
  struct Case {
    const char* what;
    bool onAtStart;
    double startedAt;
    std::vector<RecordingDetails::OffStretch> stretches;
    double second;
    bool off;
    double shown;
  };
  // A stretch covers its start but not its end: 10 with length 5 is off at 10 and 14.999 and on
  // again at 15. By the same rule a stretch of length 0 covers nothing.
  const std::vector<RecordingDetails::OffStretch> stretch{{Seconds(10), Seconds(5), Cause::switchedOff}};
  const std::vector<Case> cases = {
      {"on at start, before the first image", true, 2.5, {}, 1.0, false, 2.5},
      {"switched on later, before it started", false, 2.5, {}, 1.0, true, 1.0},
      {"exactly at the start", false, 2.5, {}, 2.5, false, 2.5},
      {"at a stretch's start", true, 0, stretch, 10, true, 10},
      {"just inside a stretch's end", true, 0, stretch, 14.999, true, 14.999},
      {"at a stretch's end", true, 0, stretch, 15, false, 15},
      {"a stretch of length 0", true, 0, {{Seconds(3), Seconds(0), Cause::failed}}, 3, false, 3},
      {"overlapping stretches",
       true,
       0,
       {{Seconds(1), Seconds(5), Cause::failed}, {Seconds(4), Seconds(5), Cause::diskFull}},
       8,
       true,
       8},
  };
  for (const auto& c : cases) {
    RecordingDetails::Screen screen;
    screen.startedAt = Seconds(c.startedAt);
    screen.offStretches = c.stretches;
    screen.onAtStart = c.onAtStart;
    // Screen and Camera get the same values and must give the same answers, so a change to the
    // rule in one has to be made in the other.
    RecordingDetails::Camera camera;
    camera.startedAt = screen.startedAt;
    camera.offStretches = c.stretches;
    camera.onAtStart = c.onAtStart;
    EXPECT_EQ(screen.isOff(c.second), c.off) << c.what;
    EXPECT_EQ(camera.isOff(c.second), c.off) << c.what;
    EXPECT_DOUBLE_EQ(screen.shownTime(c.second), c.shown) << c.what;
    EXPECT_DOUBLE_EQ(camera.shownTime(c.second), c.shown) << c.what;
  }
  RecordingDetails::Screen kept;
  EXPECT_TRUE(kept.isKept());
  kept.removedAt = t1;
  EXPECT_FALSE(kept.isKept());
}

}  // namespace
