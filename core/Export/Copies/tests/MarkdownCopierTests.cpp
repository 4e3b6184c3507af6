/*
 * Runs `MarkdownCopier` on real files and a real store, while the timers, main queue and notifier
 * are ones the test controls. `record` lays down a finished recording and its row, `retitle`
 * changes its details on disk, `edited` tells the copier and waits for its work, and
 * `quietTimePasses` fires the rewrites put off until then. A test therefore makes a change,
 * reports it, lets the quiet time end, and then compares the row, the folder's file names, the log
 * lines and the recorded outcomes.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/MainQueue.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Environment/tests/RecordingNotifier.hpp"
#include "core/Export/Copies/MarkdownCopier.hpp"
#include "core/Export/Copies/tests/PathFolders.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Recordings/FolderAccess.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/tests/StoreFixture.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/Transcription/Engine/tests/EngineFixture.hpp"
#include "core/TranscriptionQueue/tests/QueueFixture.hpp"

namespace tallowmere::testing {
namespace {

using CopyState = RecordRow::CopyState;
using Edit = RecordStore::Edit;
namespace fs = std::filesystem;

class MarkdownCopierTest : public StoreFixture {
 protected:
  // `folder_` and `store_` come from the base fixture, so its set-up runs before they are used
  // here.
  void SetUp() override {
    StoreFixture::SetUp();
    copies_ = folder_ / "Transcripts";
    fs::create_directories(copies_);
    settings_.library().setMarkdownCopyOn(true);
    settings_.library().setTranscriptsFolderBookmark(base::bytesOf(copies_.string()));
    MarkdownCopier::Parts parts;
    parts.store = store_;
    parts.settings = keyValues_;
    parts.folders = folders_;
    parts.log = kept_.log;
    parts.clock = std::make_shared<SystemClock>(clock_);
    // Keeps the text of the event's second property, found by position, so a change in the order
    // of the properties breaks the outcome checks. The lock is needed because the copier does its
    // file work on another thread.
    parts.record = [this](const TallowmereEvent& event) {
      std::lock_guard guard(lock_);
      outcomes_.push_back(std::string(event.properties().at(1).value.asToken()->text()));
    };
    parts.notifier = notifier_;
    parts.transcripts = transcripts_;
    parts.mainQueue = &main_;
    // No time passes in these tests: the work is put aside until `quietTimePasses` runs it, and
    // the delay asked for is compared with the copier's own constant.
    parts.schedule = [this](double seconds, std::function<void()> work) {
      std::lock_guard guard(lock_);
      EXPECT_EQ(seconds, MarkdownCopier::coalesceSeconds);
      timers_.push_back(std::move(work));
    };
    copier_ = std::make_unique<MarkdownCopier>(std::move(parts));
  }
  // The copier's callbacks use this fixture's lock and lists, so it is destroyed while they still
  // exist.
  void TearDown() override { copier_.reset(); }

  // A finished record with a transcript without gaps, and its row in the store.
  base::UUID record(const std::string& title = "Old") {
    auto details = storetest::details("2025-03-04T09:05:00.000+01:00");
    details.title = title;
    auto folder = folder_ / ("Recordings/" + details.id.text());
    fs::create_directories(folder);
    EXPECT_TRUE(DetailsStore::write(details, folder, storetest::me));
    auto transcript = TranscriptStore::make(completeResult(details.id), std::nullopt, details.startedAt);
    EXPECT_TRUE(transcripts_->write(transcript, folder, storetest::me));
    auto row = recordRow(1, 1000);
    row.id = details.id;
    row.folderPath = folder.string();
    row.title = title;
    row.state = RecordRow::State::named;
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordRows::insertRecord(db, row); !done) return std::unexpected(done.error());
      return false;
    });
    recordFolders_[details.id] = folder;
    return details.id;
  }
  // Touches the details file alone, not the row's title, and does not tell the copier. A test has
  // to report the edit itself, and the new name it then expects in the copy comes from that file.
  void retitle(const base::UUID& id, const std::string& title) {
    auto details = DetailsStore::read(recordFolders_[id]).value();
    details.title = title;
    ASSERT_TRUE(DetailsStore::write(details, recordFolders_[id], storetest::me));
  }
  // The coalescing wait ends for every rewrite waiting.
  void quietTimePasses() {
    // The list is emptied under the lock but run outside it. The schedule callback takes the same
    // lock, so work that scheduled more work would otherwise block on itself.
    std::vector<std::function<void()>> due;
    {
      std::lock_guard guard(lock_);
      due.swap(timers_);
    }
    for (auto& work : due) work();
    copier_->waitUntilIdle();
  }
  // Waits for work already begun, not for rewrites in `timers_`; those need `quietTimePasses`.
  void edited(const base::UUID& id, Edit edit) {
    copier_->recordEdited(id, edit);
    copier_->waitUntilIdle();
  }
  RecordRow row(const base::UUID& id) { return store_->record(id).value(); }
  // Directory order is unspecified, hence the sort. With the error code, a missing folder gives an
  // empty list instead of an exception.
  std::vector<std::string> copyNames() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(copies_, ignored)) names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
  }
  std::size_t lines(std::string_view code) const { return kept_.with(code).size(); }

  fs::path copies_;
  std::shared_ptr<MemoryStore> keyValues_ = std::make_shared<MemoryStore>();
  // Built on the same `keyValues_` the copier gets, so a folder changed through `settings_` during
  // a test reaches the copier.
  Settings settings_{keyValues_};
  std::shared_ptr<PathFolders> folders_ = std::make_shared<PathFolders>();
  KeptLines kept_;
  std::shared_ptr<RecordingNotifier> notifier_ = std::make_shared<RecordingNotifier>();
  OwnWrites ownWrites_{*clock_};
  base::FileLocks locks_;
  // Uses `ownWrites_` and `locks_` in its initializer, so both must be declared above it.
  std::shared_ptr<TranscriptStore> transcripts_ = std::make_shared<TranscriptStore>(ownWrites_, *clock_, locks_);
  base::ManualMainQueue main_;
  std::mutex lock_;
  std::vector<std::function<void()>> timers_;
  std::vector<std::string> outcomes_;
  std::map<base::UUID, fs::path> recordFolders_;
  std::unique_ptr<MarkdownCopier> copier_;
};

TEST_F(MarkdownCopierTest, ACopyIsWrittenRenamedAndLeftAloneOnceThePersonMovedIt) {
  auto id = record();
  // The first transcript edit writes its copy without waiting for the quiet time.
  edited(id, Edit::transcript);
  EXPECT_EQ(row(id).markdownState, CopyState::written);
  EXPECT_EQ(copyNames(), std::vector<std::string>{"2025-03-04 0905 Old - transcript.md"});
  // The announcement goes through the main queue, so the notifier has nothing to show until the
  // queue is drained.
  EXPECT_EQ(main_.drain(), 1u);
  ASSERT_EQ(notifier_->shown().size(), 1u) << "a first copy is announced";
  ASSERT_FALSE(folders_->threads.empty());
  for (auto thread : folders_->threads)
    EXPECT_NE(thread, std::this_thread::get_id()) << "files are written off the main thread";

  // A title change, then an attendee change within the quiet time: one rewrite, with the new name.
  retitle(id, "New");
  // Two edits fall into one quiet time. The first is not waited for, and after the second the old
  // name must still be there.
  copier_->recordEdited(id, Edit::title);
  edited(id, Edit::attendees);
  EXPECT_EQ(copyNames(), std::vector<std::string>{"2025-03-04 0905 Old - transcript.md"})
      << "nothing before the quiet time";
  quietTimePasses();
  EXPECT_EQ(copyNames(), std::vector<std::string>{"2025-03-04 0905 New - transcript.md"});
  EXPECT_EQ(row(id).markdownFileName, "2025-03-04 0905 New - transcript.md");
  auto saved = kept_.with("transcript.saved");
  // Entry 0 is the first copy and entry 1 the rewrite; a rewrite for each of the two edits would
  // make three.
  ASSERT_EQ(saved.size(), 2u) << "one write per burst of edits";
  EXPECT_EQ(kept_.token(saved[1], "reason"), "renamed");

  // The person moves the copy away: it is never written again.
  fs::rename(copies_ / "2025-03-04 0905 New - transcript.md", folder_ / "elsewhere.md");
  edited(id, Edit::transcript);
  quietTimePasses();
  EXPECT_EQ(row(id).markdownState, CopyState::moved);
  EXPECT_EQ(lines("transcript.copy_skipped_moved"), 1u);
  edited(id, Edit::title);
  quietTimePasses();
  EXPECT_TRUE(copyNames().empty());
  // The last title edit adds no fourth outcome: once a copy is marked moved, further edits pass
  // without effect.
  EXPECT_EQ(outcomes_, (std::vector<std::string>{"written", "written", "moved"}));
}

TEST_F(MarkdownCopierTest, AnUnreachableFolderKeepsTheCopyWaitingUntilItIsBack) {
  auto id = record();
  edited(id, Edit::transcript);
  ASSERT_EQ(row(id).markdownState, CopyState::written);

  // `PathFolders` resolves a bookmark while its folder exists, so renaming the folder makes it
  // unreachable without changing the setting.
  fs::rename(copies_, folder_ / "Unmounted");
  retitle(id, "New");
  edited(id, Edit::title);
  quietTimePasses();
  EXPECT_EQ(row(id).markdownState, CopyState::waiting);
  EXPECT_TRUE(row(id).markdownRenameDue) << "the title change is owed as a new name";
  // This edit meets the missing folder a second time, yet there is still one log line and, at the
  // end, one "waiting" outcome.
  edited(id, Edit::attendees);
  quietTimePasses();
  EXPECT_EQ(lines("transcript.folder_unreachable"), 1u) << "failing again is silent";

  fs::rename(folder_ / "Unmounted", copies_);
  // No timer is fired here, so the retry writes at once. It also settles the owed rename: the copy
  // comes back under "New" and "Old" is gone.
  copier_->retryWaiting();
  copier_->waitUntilIdle();
  EXPECT_EQ(row(id).markdownState, CopyState::written);
  EXPECT_FALSE(row(id).markdownRenameDue);
  EXPECT_EQ(copyNames(), std::vector<std::string>{"2025-03-04 0905 New - transcript.md"});
  EXPECT_EQ(outcomes_, (std::vector<std::string>{"written", "waiting", "written"}));
}

TEST_F(MarkdownCopierTest, AFirstCopyWaitsForAFolderAndAnEditStillWaitingIsWrittenAtQuit) {
  // With no folder chosen, the row waits without a file name, unlike a copy that was written once
  // and then lost its folder.
  settings_.library().setTranscriptsFolderBookmark(std::nullopt);
  auto id = record();
  edited(id, Edit::transcript);
  EXPECT_EQ(row(id).markdownState, CopyState::waiting);
  EXPECT_FALSE(row(id).markdownFileName);
  EXPECT_EQ(lines("transcript.folder_unreachable"), 1u);

  settings_.library().setTranscriptsFolderBookmark(base::bytesOf(copies_.string()));
  copier_->retryWaiting();
  copier_->waitUntilIdle();
  EXPECT_EQ(row(id).markdownState, CopyState::written);

  retitle(id, "Later");
  copier_->recordEdited(id, Edit::title);
  // The names are compared right after this call with no wait between, so `flush` must have
  // finished writing when it returns.
  copier_->flush();
  EXPECT_EQ(copyNames(), std::vector<std::string>{"2025-03-04 0905 Later - transcript.md"});
  // The timer of the flushed edit is still in `timers_` and fires now. The count stays at 2, the
  // first copy and the flushed one.
  quietTimePasses();
  EXPECT_EQ(kept_.with("transcript.saved").size(), 2u) << "the flushed rewrite does not run twice";
}

// Digits must stand between the parentheses, so "(2)" and "(12)" pass while "()" and "(a)" fail.
// "Planning" begins with the base "Plan" but goes on with letters, and "Plan (2).md" lacks the
// transcript ending.
TEST_F(MarkdownCopierTest, AFileNameIsOfItsBasesFormOnlyWithANumberInParentheses) {
  struct Case {
    const char* name;
    bool form;
  };
  const std::string base = "2025-03-04 0905 Plan";
  const std::vector<Case> cases{
      {"2025-03-04 0905 Plan - transcript.md", true},      {"2025-03-04 0905 Plan (2) - transcript.md", true},
      {"2025-03-04 0905 Plan (12) - transcript.md", true}, {"2025-03-04 0905 Plan () - transcript.md", false},
      {"2025-03-04 0905 Plan (a) - transcript.md", false}, {"2025-03-04 0905 Plan (2).md", false},
      {"2025-03-04 0905 Planning - transcript.md", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MarkdownCopier::isForm(c.name, base), c.form) << c.name;
}

}  // namespace
}  // namespace tallowmere::testing
