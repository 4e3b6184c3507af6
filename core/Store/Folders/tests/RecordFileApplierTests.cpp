/*
 * Drives a RecordFileApplier against a real store and checks what each written file leaves behind
 * in rows, links, sync state and the search index. Changes go in by three ways: recordFileWritten,
 * whose effect is read after waitForWrites, applyFileWritten, whose effect is read as soon as it
 * returns, and applySyncBatch for a whole page. The fixture's handlers count publications and
 * collect edits, so a test can also tell a silent write from a published one. Nearly everything
 * concerns the single record uuid(1), whose row has to be made from details before other files can
 * change it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "core/Formats/OwnWrites.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Search/SearchHit.hpp"
#include "core/Store/Search/SearchIndex.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Store/Sync/SyncBatch.hpp"
#include "core/Store/tests/StoreFixture.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace tallowmere::testing {
namespace {

using Change = RecordFileApplier::FileChange;
using State = RecordRow::State;
using Edit = RecordStore::Edit;

// Holds the applier with its collaborators, builders for the three kinds of file content, and the
// counters the store's handlers fill.
class RecordFileApplierTest : public StoreFixture {
 protected:
  // The base set-up runs first because the applier and both handlers need its store. The record
  // folder is made on disk since one test puts a file into it.
  void SetUp() override {
    StoreFixture::SetUp();
    std::filesystem::create_directories(recordFolder());
    applier_ = std::make_unique<RecordFileApplier>(store_, ownWrites_, clock_, transcripts_);
    store_->onChange([this](const RecordStoreSnapshot&) { ++snapshots_; });
    store_->onEdit([this](const base::UUID& id, Edit edit) { edits_.push_back({id, edit}); });
  }
  // Drops the applier while the store and the members it was built with still exist.
  void TearDown() override { applier_.reset(); }

  std::filesystem::path recordFolder() const { return folder_ / "Recordings" / "record-1"; }

  // Finished details with fixed times, so two calls with the same arguments give equal content and
  // a test changes just the field it is about.
  RecordingDetails details(const std::string& title, const std::vector<std::string>& attendees = {}) {
    RecordingDetails d;
    d.id = uuid(1);
    d.createdAt = at(100);
    d.updatedAt = at(150);
    d.startedAt = at(100);
    d.state = RecordingDetails::State::finished;
    d.endReason = RecordingDetails::EndReason::finished;
    d.length = marlowgate::Seconds(60);
    d.title = title;
    // Ids follow the position, not the name: {"Ada"} and {"Grace"} both give attendee uuid(300),
    // so swapping them reads as one attendee renamed rather than one leaving and another joining.
    for (std::size_t i = 0; i < attendees.size(); ++i)
      d.attendees.push_back({uuid(300 + static_cast<int>(i)), at(1), at(1), std::nullopt, attendees[i]});
    return d;
  }
  Change detailsChange(const RecordingDetails& d) { return {Change::Details{d, recordFolder()}}; }

  // Without `completed` the result carries no completion time, as for one in progress or failed.
  TranscriptionResult result(TranscriptionResult::State state, std::int64_t updated,
                             std::optional<std::int64_t> completed = std::nullopt) {
    TranscriptionResult r;
    r.id = uuid(50);
    r.recordingID = uuid(1);
    r.updatedAt = at(updated);
    if (completed) r.completedAt = at(*completed);
    r.state = state;
    return r;
  }
  // One voice with one turn. The turn begins at 4 seconds, which is the 4 in the search hit
  // expected later.
  Transcript transcript(std::int64_t updated, const std::string& words) {
    Transcript t;
    t.id = uuid(70);
    t.recordingID = uuid(1);
    t.updatedAt = at(updated);
    Transcript::Voice v;
    v.id = uuid(61);
    v.number = 1;
    t.voices = {v};
    // The turn names its speaker by the voice's id, so both must stay uuid(61).
    t.turns = {{uuid(61), marlowgate::Seconds(4), marlowgate::Seconds(6), words}};
    return t;
  }
  // The record must already have a row; an empty answer is dereferenced here.
  RecordRow row() { return *store_->record(uuid(1)); }
  // Puts the state in place by SQL, past the applier's rules. There is no WHERE, so each row in
  // the table changes, which suits tests with one record.
  void setState(State state) { exec("UPDATE records SET state = ?", {stored::choice(state)}); }
  // Counts live attendee links over all records. A count that cannot be read becomes -1, which no
  // expectation equals.
  std::int64_t attendeeLinks() {
    return stored::readWhole(*value("SELECT count(*) FROM recordPeople WHERE role = 'attendee' AND deletedAt IS NULL"))
        .value_or(-1);
  }

  // Declaration order matters: the transcript store is built from the two members above it.
  OwnWrites ownWrites_{*clock_};
  base::FileLocks locks_;
  TranscriptStore transcripts_{ownWrites_, *clock_, locks_};
  std::unique_ptr<RecordFileApplier> applier_;
  // Grows for the whole test, set-up writes included, so most checks compare with a value taken
  // just before the step.
  int snapshots_ = 0;
  std::vector<std::pair<base::UUID, Edit>> edits_;
};

TEST_F(RecordFileApplierTest, DetailsWrittenInQuickSuccessionAreAppliedOnceWithTheNewest) {
  // The queued task waits on the gate and keeps the store busy, so the three writes below pile up
  // instead of being applied one by one.
  std::promise<void> gate;
  auto opened = gate.get_future().share();
  store_->async([opened] { opened.wait(); });
  for (const char* title : {"First", "Second", "Third"}) applier_->recordFileWritten(detailsChange(details(title)), {});
  // The gate has to open before waitForWrites, which would otherwise wait for a task that cannot
  // end.
  gate.set_value();
  store_->waitForWrites();
  EXPECT_EQ(row().title, "Third");
  // Three writes, one publication: the first two titles were replaced while waiting and never
  // reached the row.
  EXPECT_EQ(snapshots_, 1);
  EXPECT_TRUE(ownWrites_.contains((recordFolder() / "details.json").string()));

  // After the block took its details, the next write is applied on its own.
  applier_->recordFileWritten(detailsChange(details("Fourth")), {});
  // The count goes from 1 to 2, so the earlier merging does not swallow a later write.
  store_->waitForWrites();
  EXPECT_EQ(row().title, "Fourth");
  EXPECT_EQ(snapshots_, 2);
}

TEST_F(RecordFileApplierTest, ADiscardedRecordingIsTombstonedEvenWithItsLastDetailsStillWaiting) {
  // The row must exist first, or there would be nothing to tombstone.
  applier_->applyFileWritten(detailsChange(details("Kept")), {});
  ASSERT_FALSE(row().isDeleted());
  std::promise<void> gate;
  auto opened = gate.get_future().share();
  store_->async([opened] { opened.wait(); });
  applier_->recordFileWritten(detailsChange(details("Written just before the discard")), {});
  // Runs on another thread because the store is still held: called here, the discard could wait
  // for a gate that this thread has yet to open.
  auto discarded = std::async(std::launch::async, [this] { return applier_->recordDiscarded(uuid(1), at(500)); });
  gate.set_value();
  EXPECT_EQ(discarded.get(), RecordStore::Outcome::done);
  // Lets the waiting details run as well, so the checks below would catch them bringing the row
  // back to life.
  store_->waitForWrites();
  EXPECT_TRUE(row().isDeleted());
  EXPECT_EQ(row().deletedAt, at(500));
  EXPECT_EQ(applier_->recordDiscarded(uuid(999), at(600)), RecordStore::Outcome::done) << "no row is no failure";
}

TEST_F(RecordFileApplierTest, DetailsPublishOnlyWhatTheLibraryShowsAndHandOnEditsOfCopiedRecords) {
  applier_->applyFileWritten(detailsChange(details("Plan", {"Ada"})), {});
  ASSERT_EQ(attendeeLinks(), 1);
  // Making the row publishes too, so the later checks count from here.
  const int afterInsert = snapshots_;

  // Marks only: the row is written, links are left alone, nothing is published.
  auto marked = details("Plan", {"Ada"});
  marked.updatedAt = at(160);
  applier_->applyFileWritten(detailsChange(marked), {});
  // The time moved from 150 to 160 in the row although nobody was notified.
  EXPECT_EQ(row().detailsUpdatedAt, at(160));
  EXPECT_EQ(snapshots_, afterInsert);

  // A new title without a Markdown copy: published, no edit.
  applier_->applyFileWritten(detailsChange(details("Plan B", {"Ada"})), {});
  // These details carry at(150) again, older than the stored at(160), and are still applied: the
  // change of title counts, not the time.
  EXPECT_EQ(snapshots_, afterInsert + 1);
  EXPECT_TRUE(edits_.empty());

  // With a copy: the title and the attendee edits reach the handler, and links follow.
  exec("UPDATE records SET markdownState = 'written'");
  // Both differences come from one file, and the edits are expected in this order, title before
  // attendees.
  applier_->applyFileWritten(detailsChange(details("Plan C", {"Grace"})), {});
  EXPECT_EQ(edits_, (std::vector<std::pair<base::UUID, Edit>>{{uuid(1), Edit::title}, {uuid(1), Edit::attendees}}));
  // Still one: Ada's link is tombstoned as Grace's is made.
  EXPECT_EQ(attendeeLinks(), 1);
  EXPECT_EQ(store_->links(uuid(1))[0].attendeeID, uuid(300));
}

TEST_F(RecordFileApplierTest, TranscriptionStateMovesOnlyAsTheWrittenFileAllows) {
  applier_->applyFileWritten(detailsChange(details("Plan")), {});
  // One step from a forced state: the row is set to `before`, the change is applied, and `after`
  // is what must stand.
  struct Case {
    const char* name;
    State before;
    Change change;
    State after;
  };
  // Differs from the other details in its end reason alone, which is what separates `stopped` from
  // `waiting` for a recording row.
  auto stopped = details("Plan");
  stopped.endReason = RecordingDetails::EndReason::maximum;
  const std::vector<Case> cases{
      {"finished details keep a transcribed row", State::transcribed, detailsChange(details("Plan")),
       State::transcribed},
      {"stopped at the maximum, nothing asked", State::recording, detailsChange(stopped), State::stopped},
      {"finished details of a recording row", State::recording, detailsChange(details("Plan")), State::waiting},
      {"a result in progress",
       State::waiting,
       {Change::Result{result(TranscriptionResult::State::inProgress, 200), recordFolder()}},
       State::transcribing},
      {"a completed result keeps a held row",
       State::held,
       {Change::Result{result(TranscriptionResult::State::complete, 200, 190), recordFolder()}},
       State::held},
      {"a completed result",
       State::transcribing,
       {Change::Result{result(TranscriptionResult::State::complete, 200, 190), recordFolder()}},
       State::transcribed},
  };
  // The cases share one row and run in order, so fields other than the state carry over from one
  // case to the next.
  for (const auto& c : cases) {
    setState(c.before);
    applier_->applyFileWritten(c.change, {});
    EXPECT_EQ(row().state, c.after) << c.name;
  }
  // The completed result filled the transcript time once, from its completion.
  EXPECT_EQ(row().transcriptUpdatedAt, at(190));
  // A later completion, 290 after 190, must not move a transcript time that is already set.
  applier_->applyFileWritten({Change::Result{result(TranscriptionResult::State::complete, 300, 290), recordFolder()}},
                             {});
  EXPECT_EQ(row().transcriptUpdatedAt, at(190));

  // Takes a transcribed row to failed, and the failure's code is copied to the row as text.
  auto failed = result(TranscriptionResult::State::failed, 400);
  failed.failure = TranscriptionResult::Failure{"transcription.upload_failed"};
  applier_->applyFileWritten({Change::Result{failed, recordFolder()}}, {});
  EXPECT_EQ(row().state, State::failed);
  EXPECT_EQ(row().failureCode, "transcription.upload_failed");
}

TEST_F(RecordFileApplierTest, ATranscriptReplacesTheIndexAndReachesTheEditHandler) {
  applier_->applyFileWritten(detailsChange(details("Plan")), {});
  setState(State::transcribing);

  // Partial, with the engine's result still in the folder: counts and index move, the state does not.
  auto partial = transcript(500, "early words");
  partial.gaps = {{marlowgate::Seconds(10), marlowgate::Seconds(20), std::nullopt}};
  // Written before the transcript is applied, because the applier looks in the folder for it. An
  // empty object is enough here.
  std::ofstream(recordFolder() / "transcription.json") << "{}";
  applier_->applyFileWritten({Change::TranscriptFile{partial, recordFolder()}}, {});
  EXPECT_EQ(row().state, State::transcribing);
  // The index is stamped with the transcript's own time, 500.
  EXPECT_EQ(row().indexedAt, at(500));
  EXPECT_EQ(store_->index().search("early"), (std::vector<SearchHit>{{uuid(1), 4}}));

  std::filesystem::remove(recordFolder() / "transcription.json");
  // The edit passed in is the one handed on, in place of the plain transcript edit that an empty
  // argument gives.
  applier_->applyFileWritten({Change::TranscriptFile{transcript(600, "final words"), recordFolder()}},
                             Edit::speakersReset);
  EXPECT_EQ(row().state, State::transcribed);
  // The old turns leave the index; the new ones are not added beside them.
  EXPECT_TRUE(store_->index().search("early").empty());
  EXPECT_EQ(store_->index().search("final").size(), 1u);
  EXPECT_EQ(edits_,
            (std::vector<std::pair<base::UUID, Edit>>{{uuid(1), Edit::transcript}, {uuid(1), Edit::speakersReset}}));

  // A file of a record the store has no row for writes nothing.
  auto stranger = transcript(700, "stranger words");
  // Only uuid(1) has a row, so this transcript belongs to no known record.
  stranger.recordingID = uuid(2);
  const int before = snapshots_;
  applier_->applyFileWritten({Change::TranscriptFile{stranger, recordFolder()}}, {});
  EXPECT_EQ(snapshots_, before);
  EXPECT_TRUE(store_->index().search("stranger").empty());
  EXPECT_EQ(edits_.size(), 2u);
}

// A page of received documents: the record's row made from its details, its transcript indexed,
// their states stored and the cursor moved, as one transaction that publishes once; a step that
// fails leaves no row, no state and the cursor where it was.
TEST_F(RecordFileApplierTest, AReceivedPageAppliesItsFilesWithTheirStatesOrNothing) {
  // Revision 7 for the details and 8 for the transcript; the page's cursor is the higher, 8.
  const SyncObjectState detailsState{
      SyncObjectKind::details, uuid(1), uuid(1), at(150).text(), 7, std::nullopt, std::nullopt, false};
  auto transcriptState = detailsState;
  transcriptState.kind = SyncObjectKind::transcript;
  transcriptState.revision = 8;
  // The details stand before the transcript because a transcript without a row writes nothing.
  const SyncBatch batch{{detailsState, transcriptState},
                        {detailsChange(details("Received", {"Ada"})),
                         {Change::TranscriptFile{transcript(600, "received words"), recordFolder()}}},
                        8};
  struct Case {
    const char* name;
    std::string refusal;  // a trigger that makes one step fail
  };
  // Each refusal hits another table, so the page breaks at different steps. The case that lands
  // comes last: its rows would make the "nothing left" checks of a later case fail.
  const Case cases[] = {
      {"a state refused", "BEFORE INSERT ON syncObjects WHEN NEW.kind = 'transcript'"},
      {"the row refused", "BEFORE INSERT ON records"},
      {"the index refused", "BEFORE INSERT ON turns"},
      {"nothing refused", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool lands = c.refusal.empty();
    // The trigger aborts the matching insert, which the applier sees as a failed step of its own
    // transaction.
    if (!lands) exec("CREATE TEMP TRIGGER refusePage " + c.refusal + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const int before = snapshots_;
    EXPECT_EQ(applier_->applySyncBatch(batch, at(700)),
              lands ? RecordStore::Outcome::done : RecordStore::Outcome::failed);
    EXPECT_EQ(snapshots_, before + (lands ? 1 : 0));
    EXPECT_EQ(store_->record(uuid(1)).has_value(), lands);
    EXPECT_EQ(store_->index().search("received").size(), lands ? 1u : 0u);
    EXPECT_EQ(attendeeLinks(), lands ? 1 : 0);
    EXPECT_EQ(store_->sync().syncObjects(),
              lands ? (std::vector<SyncObjectState>{detailsState, transcriptState}) : std::vector<SyncObjectState>{});
    EXPECT_EQ(store_->sync().syncCursor().revision, lands ? 8 : 0);
    // The name is used again by the next case, whose CREATE would fail while this trigger exists.
    if (!lands) exec("DROP TRIGGER refusePage");
  }
  EXPECT_EQ(row().title, "Received");
  // The transcript's own time, not the at(700) the page was applied with.
  EXPECT_EQ(row().transcriptUpdatedAt, at(600));
}

// Details of one record written twice in one page: the second is compared with the links the
// first made inside the page, not with what was linked before it.
TEST_F(RecordFileApplierTest, AttendeesChangedTwiceInOnePageEndWithTheLast) {
  applier_->applyFileWritten(detailsChange(details("Plan", {"Ada"})), {});
  // No states and an empty cursor: the page is only two details. Compared with the links from
  // before the page, the second would look unchanged (Ada and Ada) and Grace would stay linked.
  const SyncBatch batch{{}, {detailsChange(details("Plan", {"Grace"})), detailsChange(details("Plan", {"Ada"}))}, {}};
  ASSERT_EQ(applier_->applySyncBatch(batch, at(700)), RecordStore::Outcome::done);
  auto links = store_->links(uuid(1));
  // The store also returns tombstoned links, and the replaced ones are still among them.
  std::erase_if(links, [](const RecordPersonLink& link) { return link.deletedAt.has_value(); });
  ASSERT_EQ(links.size(), 1u);
  std::string name;
  // A link holds only the person's id, so the name is looked up among the people.
  for (const auto& person : store_->allPeople())
    if (person.id == links[0].personID) name = person.name;
  EXPECT_EQ(name, "Ada");
}

}  // namespace
}  // namespace tallowmere::testing
