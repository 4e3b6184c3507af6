/*
 * Runs the remover against a host held in memory: the fixture implements the host interface
 * itself, so a test changes what the remover sees by setting fields such as `open_`, `reachable_`
 * or `clock_`. A removal asks the host for the record, its links and its contents, changes the
 * details through `changeDetails`, and leaves an undo action and an event behind. The tests then
 * drive the real undo manager and compare the details with a copy taken before.
 */
#include <gtest/gtest.h>

#include "core/People/RecordPeopleRemover.hpp"
#include "core/Store/tests/StoreFixture.hpp"
#include "core/Undo/UndoManager.hpp"
#include "core/Undo/tests/UndoManagerProbe.hpp"

namespace tallowmere::testing {
namespace {

using Role = RecordPersonLink::Role;
const base::UUID record1 = uuid(1), record2 = uuid(2);
const base::UUID listed = uuid(10), speaker = uuid(11), marked = uuid(12), voiced = uuid(13);

// Record 1, open: `listed` has attendee entries 20 and 21 (their marks are deleted); `speaker`
// speaks; `marked` has attendee 22 with a live mark; `voiced` is an attendee whose voice 30 has a
// turn.
class RecordPeopleRemoverTest : public ::testing::Test, public RecordPeopleHost {
 protected:
  void SetUp() override {
    for (int n : {20, 21, 22, 23}) {
      RecordingDetails::Attendee a;
      a.id = uuid(n);
      a.createdAt = a.updatedAt = at(1);
      a.name = "Attendee " + std::to_string(n);
      details_.attendees.push_back(a);
    }
    // Tests use positions: marks 0 and 2 belong to the two entries of `listed` and are already
    // deleted, mark 1 is the live one of `marked`. Attendees 0 and 1 are entries 20 and 21.
    details_.marks = {mark(40, 21, true), mark(41, 22, false), mark(42, 20, true)};
    Transcript::Turn turn;
    turn.voiceID = uuid(30);
    transcript_.turns = {turn};
    // Two ways of speaking are covered. `speaker` has the role but voice 31 has no turn; `voiced`
    // is linked as an attendee, and just the turn of voice 30 shows that they spoke.
    links_ = {link(listed, Role::attendee, 20, std::nullopt), link(listed, Role::attendee, 21, std::nullopt),
              link(speaker, Role::speaker, std::nullopt, 31), link(speaker, Role::attendee, 23, std::nullopt),
              link(marked, Role::attendee, 22, std::nullopt), link(voiced, Role::attendee, std::nullopt, 30)};
  }
  static RecordingDetails::Mark mark(int id, int attendee, bool deleted) {
    RecordingDetails::Mark m;
    m.id = uuid(id);
    m.createdAt = m.updatedAt = at(1);
    m.attendeeID = uuid(attendee);
    if (deleted) {
      m.deletedAt = at(2);
      m.deletedReason = RecordingDetails::Mark::DeletedReason::removed;
    }
    return m;
  }
  static RecordPersonLink link(const base::UUID& person, Role role, std::optional<int> attendee,
                               std::optional<int> voice) {
    RecordPersonLink l;
    l.id = base::UUID::random();
    l.recordID = record1;
    l.personID = person;
    l.role = role;
    if (attendee) l.attendeeID = uuid(*attendee);
    if (voice) l.voiceID = uuid(*voice);
    return l;
  }

  std::optional<OpenRecord> openRecord() const override {
    if (!open_) return std::nullopt;
    return OpenRecord{*open_, "/records/1", reachable_};
  }
  bool hasRecordStore() const override { return true; }
  std::vector<RecordPersonLink> snapshotLinks(const base::UUID&) const override { return links_; }
  std::vector<RecordPersonLink> storeLinks(const base::UUID&) override { return links_; }
  std::optional<RecordingDetails> details() const override { return details_; }
  std::optional<Transcript> transcript() const override { return transcript_; }
  // A refused write returns before `change` runs, so the details stay untouched. A successful one
  // stamps `updatedAt` afterwards, so even an undo that restores everything else leaves the time
  // of the undo there.
  bool changeDetails(const base::UUID& id, const std::function<void(RecordingDetails&)>& change) override {
    if (id != record1 || failWrites_) return false;
    change(details_);
    details_.updatedAt = clock_;
    return true;
  }
  // A new act opens its own group and so becomes one undo step. During an undo or redo no group is
  // opened here, and what is registered then becomes the opposite step.
  void registerUndo(const std::string& name, std::function<void()> action) override {
    const bool own = !undo_.isUndoing() && !undo_.isRedoing();
    if (own) undo_.beginGroup();
    undo_.registerUndo(this, std::move(action));
    undo_.setActionName(name);
    if (own) undo_.endGroup();
  }
  std::string undoActionName(LibraryUndoAction action) const override { return std::string(base::toText(action)); }
  std::optional<base::UUID> selection() const override { return open_; }
  void select(const base::UUID& id) override { open_ = id; }
  Timestamp now() const override { return clock_; }
  void record(const TallowmereEvent& event) override { events_.push_back(event); }

  std::optional<base::UUID> open_ = record1;
  bool reachable_ = true, failWrites_ = false;
  Timestamp clock_ = at(100);
  RecordingDetails details_;
  Transcript transcript_;
  std::vector<RecordPersonLink> links_;
  std::vector<TallowmereEvent> events_;
  UndoManager undo_;
  // Declared last so that the other members exist when `make` receives the fixture, and so that
  // this pointer is released before them.
  std::shared_ptr<RecordPeopleRemover> remover_ = RecordPeopleRemover::make(*this);
};

TEST_F(RecordPeopleRemoverTest, OnlyAPersonWhoIsJustOnTheListAndHasNoMomentsMayBeRemoved) {
  EXPECT_EQ(remover_->removal(listed), RecordPeopleRemoval::allowed);
  EXPECT_EQ(remover_->removal(speaker), RecordPeopleRemoval::speaks);
  EXPECT_EQ(remover_->removal(marked), RecordPeopleRemoval::hasMoments);
  EXPECT_EQ(remover_->removal(voiced), RecordPeopleRemoval::speaks);
  // With no record open nothing can be known about the person, and the answer is the refusing
  // `speaks` and not `allowed`.
  open_.reset();
  EXPECT_EQ(remover_->removal(listed), RecordPeopleRemoval::speaks);
  EXPECT_FALSE(remover_->removeAttendee(listed));
  open_ = record1;
  reachable_ = false;
  EXPECT_FALSE(remover_->removeAttendee(listed));
  EXPECT_TRUE(events_.empty());
}

TEST_F(RecordPeopleRemoverTest, RemovingUndoingAndRedoingTakeBothEntriesAndTheirMarksInOneStep) {
  const auto before = details_;
  ASSERT_TRUE(remover_->removeAttendee(listed));
  EXPECT_EQ(details_.attendees[0].deletedAt, at(100));
  EXPECT_EQ(details_.attendees[1].deletedAt, at(100));
  EXPECT_EQ(details_.marks[0], before.marks[0]);  // already deleted: left as it was
  EXPECT_EQ(details_.marks[2], before.marks[2]);
  EXPECT_EQ(events_.size(), 1u);
  EXPECT_EQ(probeOf(undo_).undoCount(), 1u);

  // The undo has to bring record 1 back as the selection before the comparison below, where
  // `updatedAt` is the one permitted difference.
  open_ = record2;  // another record is open when the undo comes
  undo_.undo();
  EXPECT_EQ(open_, record1);
  auto expected = before;
  expected.updatedAt = clock_;
  EXPECT_EQ(details_, expected);
  ASSERT_TRUE(undo_.canRedo());

  // Moving the clock shows that a redo deletes anew with the current time, 200, and does not put
  // back the earlier 100.
  clock_ = at(200);
  undo_.redo();
  EXPECT_EQ(details_.attendees[1].deletedAt, at(200));
  EXPECT_TRUE(undo_.canUndo());
  EXPECT_EQ(events_.size(), 1u);  // undo and redo are not counted

  // An entry taken out of the file by other means is not made again by the undo.
  details_.attendees.erase(details_.attendees.begin());
  // Entry 20 is gone, so three of four entries remain and position 0 is now entry 21. The undo
  // must find its entries by id, since the old positions no longer fit.
  undo_.undo();
  EXPECT_EQ(details_.attendees.size(), 3u);
  EXPECT_FALSE(details_.attendees[0].deletedAt);
}

TEST_F(RecordPeopleRemoverTest, AFailedWriteRegistersNothing) {
  // The person may be removed, so the write is what fails. An undo step left behind here would
  // offer to reverse a change that never happened.
  failWrites_ = true;
  EXPECT_FALSE(remover_->removeAttendee(listed));
  EXPECT_FALSE(undo_.canUndo());
  EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace tallowmere::testing
