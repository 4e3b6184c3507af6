/*
 * Checks how RecordingStore looks after its list of recording folders: where a new recording goes,
 * when access to a folder is held, which folders a choice or a scan keeps, and how a transcription
 * request reaches a recording's details. The folders and files are real, while the bookmark list,
 * the access and the log are the fixture's own, so a test sets list_, calls store_ and compares
 * what was recorded. An entry is either current or earlier, and much of what follows turns on when
 * one becomes the other or drops out.
 */
#include "core/Recordings/tests/RecordingStoreTestSupport.hpp"

namespace storetest {
namespace {

using Role = RecordingFolderBookmark::Role;

class RecordingFolders : public StoreTest {
 protected:
  // A chosen folder holding one finished recording.
  Path chosenWithRecording(const std::string& name) {
    Path folder = chosen(name);
    recordFolder(folder, "2024-03-05 100000", details("2024-03-05T10:00:00.000+01:00"));
    return folder;
  }
};

TEST_F(RecordingFolders, TheFolderForANewRecordingIsTheFirstCurrentOneThatCanBeReached) {
  Path a = chosen("A");
  Path b = chosen("B");
  Path gone = root_ / "gone";
  Path trashed = chosen(".Trash/A");
  struct Case {
    const char* what;
    std::vector<RecordingFolderBookmark> list;
    // The folder to use, and a flag that is true when a current folder is set but cannot be used,
    // so that the own folder stands in for it.
    RecordingStore::NewRecordingPlace answer;
  };
  // Only the first current entry is looked at, wherever it stands among earlier ones. If it is
  // gone, the answer is the own folder with the flag set, even though the second current folder,
  // b, could be reached. A folder in the Trash exists but counts as unusable. Earlier folders are
  // not used for new recordings, and having only those does not set the flag.
  const std::vector<Case> cases = {
      {"no chosen folder", {}, {own_, false}},
      {"a current folder", {entry(Role::earlier, b), entry(Role::current, a)}, {a, false}},
      {"only earlier folders", {entry(Role::earlier, a)}, {own_, false}},
      {"a current folder moved to the Trash", {entry(Role::current, trashed)}, {own_, true}},
      {"the first current one is gone", {entry(Role::current, gone), entry(Role::current, b)}, {own_, true}},
  };
  for (const auto& c : cases) {
    list_->set(c.list);
    EXPECT_EQ(store_->folderForNewRecording(), c.answer) << c.what;
  }
}

TEST_F(RecordingFolders, HoldingAccessStartsItOnlyForARecordFolderDirectlyInAChosenFolder) {
  Path a = chosen("A");
  Path old = chosen("Old");
  // The list names the folder by its link while the locations below use the real path, so the
  // store has to see that both are the same folder.
  std::filesystem::create_directory_symlink(a, root_ / "link to A");
  list_->set({entry(Role::current, root_ / "link to A"), entry(Role::earlier, old)});
  std::filesystem::create_directories(a / "rec/deeper");
  std::filesystem::create_directories(old / "rec");
  std::filesystem::create_directories(own_ / "rec");
  struct Case {
    const char* what;
    Path location;
    std::string startedOn;  // empty: nothing started
  };
  // What counts is that the location's parent is a chosen folder, be it current or earlier. Access
  // is started on the folder as the list names it, here the link and not its target.
  const std::vector<Case> cases = {
      {"a record folder in a chosen folder reached through a link", a / "rec", (root_ / "link to A").string()},
      {"a record folder in an earlier folder", old / "rec", old.string()},
      {"a file inside the record folder", a / "rec/details.json", ""},
      {"a folder one level deeper", a / "rec/deeper", ""},
      {"a record folder in the own storage folder", own_ / "rec", ""},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that the maps hold the calls of this hold alone.
    access_->started.clear();
    access_->stopped.clear();
    auto hold = store_->holdAccess(c.location);
    if (c.startedOn.empty()) {
      EXPECT_TRUE(access_->started.empty()) << c.what;
    } else {
      EXPECT_EQ(access_->started, (std::map<std::string, int>{{c.startedOn, 1}})) << c.what;
    }
    hold.release();
    // The second release must do nothing, or the stop count would exceed the start count.
    hold.release();
    EXPECT_EQ(access_->stopped, access_->started) << c.what << ": stopped once for each start";
  }
  access_->grants = false;
  access_->stopped.clear();
  store_->holdAccess(old / "rec").release();
  EXPECT_TRUE(access_->stopped.empty()) << "access that was not granted is not stopped";
}

TEST_F(RecordingFolders, ChoosingAFolderKeepsEarlierOnesOnlyWhileTheyHoldRecordings) {
  Path a = chosenWithRecording("A");
  Path c = chosenWithRecording("C");
  Path emptyA = chosen("emptyA");
  Path emptyC = chosen("emptyC");
  Path b = chosen("B");
  Path gone = root_ / "gone";
  // Its one record folder has details that cannot be read. That still counts as holding a
  // recording, so the folder must not be dropped from the list.
  Path unreadable = chosen("U");
  std::filesystem::create_directories(unreadable / "x");
  ASSERT_TRUE(base::files::writeAtomically(unreadable / "x/details.json", std::string_view("garbage")));
  struct Case {
    const char* what;
    std::vector<RecordingFolderBookmark> before;
    // Without a value, no chosen folder is wanted any more: the current one becomes earlier if it
    // holds recordings and leaves the list if not.
    std::optional<Path> choice;
    std::vector<RecordingFolderBookmark> after;
  };
  // The new choice comes first, followed by the old entries worth keeping in their former order.
  // From current A and earlier C, choosing C gives current C and earlier A: C appears once and not
  // again as earlier. A folder that cannot be reached is kept, since it cannot be shown to be
  // empty.
  const std::vector<Case> cases = {
      {"current A with recordings, choose B",
       {entry(Role::current, a)},
       b,
       {entry(Role::current, b), entry(Role::earlier, a)}},
      {"current A empty, choose B", {entry(Role::current, emptyA)}, b, {entry(Role::current, b)}},
      {"choose the current folder again", {entry(Role::current, a)}, a / "", {entry(Role::current, a)}},
      {"choose nothing, both hold recordings",
       {entry(Role::current, a), entry(Role::earlier, c)},
       std::nullopt,
       {entry(Role::earlier, a), entry(Role::earlier, c)}},
      {"choose nothing, neither holds recordings",
       {entry(Role::current, emptyA), entry(Role::earlier, emptyC)},
       std::nullopt,
       {}},
      {"an unreachable folder is kept as earlier",
       {entry(Role::current, gone)},
       b,
       {entry(Role::current, b), entry(Role::earlier, gone)}},
      {"an earlier folder chosen again moves to the front",
       {entry(Role::current, a), entry(Role::earlier, c)},
       c,
       {entry(Role::current, c), entry(Role::earlier, a)}},
      {"only an unreadable record folder still counts",
       {entry(Role::current, unreadable)},
       b,
       {entry(Role::current, b), entry(Role::earlier, unreadable)}},
  };
  // The store makes the bookmark of the choice itself: compare by the folder each entry names.
  auto normalized = [](std::vector<RecordingFolderBookmark> list) {
    for (auto& e : list) {
      auto path = std::filesystem::path(base::textOf(e.bookmark)).lexically_normal();
      // Choosing the folder with a trailing separator gives a path like "x/A/", which
      // lexically_normal leaves as it is. Such a path has no filename, and its parent path is
      // "x/A", the form the expected entries use.
      if (!path.has_filename()) path = path.parent_path();
      e.bookmark = base::bytesOf(path.string());
    }
    return list;
  };
  for (const auto& k : cases) {
    list_->set(k.before);
    store_->choose(k.choice);
    EXPECT_EQ(normalized(list_->read()), normalized(k.after)) << k.what;
  }
}

TEST_F(RecordingFolders, WithoutABookmarkForTheChoiceNewRecordingsGoToTheOwnFolder) {
  list_->set({entry(Role::current, chosenWithRecording("A"))});
  // With no bookmark there is nothing to enter as current. A still moves to earlier because it
  // holds a recording, and the flag for new recordings stays false, as no current entry is left
  // that could be unusable.
  access_->canBookmark = false;
  store_->choose(chosen("B"));
  EXPECT_EQ(list_->read(), (std::vector<RecordingFolderBookmark>{entry(Role::earlier, root_ / "A")}));
  EXPECT_EQ(store_->folderForNewRecording(), (RecordingStore::NewRecordingPlace{own_, false}));
}

TEST_F(RecordingFolders, CheckingAnOldFolderDuringAChoiceRecoversItsInterruptedRecording) {
  Path a = chosen("A");
  // Its state says it is still recording, but no recording has been set as active, so the store
  // takes it as interrupted and writes it back as finished when the choice makes it look into A.
  Path folder = recordFolder(a, "2024-03-05 100000",
                             details("2024-03-05T10:00:00.000+01:00", RecordingDetails::State::recording));
  track(folder / "microphone.caf", 48'000, 4'800);
  list_->set({entry(Role::current, a)});
  store_->choose(chosen("B"));
  EXPECT_EQ(DetailsStore::read(folder)->state, RecordingDetails::State::finished);
  EXPECT_TRUE(log_->scans.empty()) << "a choice is no scan";
}

TEST_F(RecordingFolders, ScansCountUnreachableFoldersAndForgetEmptyEarlierOnes) {
  Path a = chosenWithRecording("A");
  Path emptyOld = chosen("emptyOld");
  Path unreadable = chosen("U");
  std::filesystem::create_directories(unreadable / "x");
  ASSERT_TRUE(base::files::writeAtomically(unreadable / "x/details.json", std::string_view("garbage")));
  Path gone = root_ / "gone";
  list_->set({entry(Role::current, a), entry(Role::earlier, emptyOld), entry(Role::earlier, gone),
              entry(Role::earlier, unreadable)});
  auto scan = store_->scan(std::nullopt, false, ScanTrigger::request);
  // The four are the own folder, A, emptyOld and the unreadable one. The folder that is gone is
  // counted as unreachable and left out of lookedIn.
  EXPECT_EQ(scan.foldersLookedIn, 4);
  EXPECT_EQ(scan.foldersUnreachable, 1);
  EXPECT_EQ(scan.lookedIn,
            (std::vector<WatchedFolder>{{own_, false}, {a, true}, {emptyOld, true}, {unreadable, true}}));
  // emptyOld was looked in and found empty, so it is dropped. The folder that is gone stays, and
  // so does the one whose details cannot be read.
  EXPECT_EQ(list_->read(), (std::vector<RecordingFolderBookmark>{entry(Role::current, a), entry(Role::earlier, gone),
                                                                 entry(Role::earlier, unreadable)}));
  EXPECT_EQ(access_->started, access_->stopped);
  // Access is started for the own folder as well during a scan, although it has no entry in the
  // list.
  EXPECT_EQ(access_->started.at(own_.string()), 1);

  // Leaves U without any record folder, so the next scan drops it with one write to the list. The
  // scan after that finds nothing to drop and must not write, which makes one write for the two.
  std::filesystem::remove_all(unreadable / "x");
  int writes = list_->writes();
  store_->scan(std::nullopt, false, ScanTrigger::request);
  EXPECT_EQ(list_->read(), (std::vector<RecordingFolderBookmark>{entry(Role::current, a), entry(Role::earlier, gone)}));
  store_->scan(std::nullopt, false, ScanTrigger::request);
  EXPECT_EQ(list_->writes(), writes + 1) << "nothing to forget: the settings are left alone";
  // One entry for each of the three scans, as the missing folder stays in the list throughout.
  EXPECT_EQ(log_->unreachable, (std::vector<std::int64_t>{1, 1, 1}));
}

TEST_F(RecordingFolders, ATranscriptionRequestIsWrittenOnlyForAReadableRecordingNotBeingCaptured) {
  auto stopped = details("2024-03-05T10:00:00.000+01:00");
  // Stopping at the maximum leaves a recording waiting for the person to ask for its
  // transcription; the request below has to end that state.
  stopped.endReason = RecordingDetails::EndReason::maximum;
  Path stoppedFolder = recordFolder(own_, "2024-03-05 100000", stopped);
  auto capturing = details("2024-03-05T11:00:00.000+01:00", RecordingDetails::State::recording);
  Path capturingFolder = recordFolder(own_, "2024-03-05 110000", capturing);
  store_->setActiveRecording(capturing.id);
  std::filesystem::create_directories(own_ / "broken");
  // A record folder with unusable details lies beside the others and must not keep the request
  // from finding its recording.
  ASSERT_TRUE(base::files::writeAtomically(own_ / "broken/details.json", std::string_view("{}")));

  // One id belongs to the recording being captured, the other to none at all. Both are refused,
  // and the details file on disk keeps its exact text.
  for (const auto& id : {capturing.id, base::UUID::random()}) {
    auto before = base::files::readText(capturingFolder / "details.json");
    EXPECT_EQ(store_->markTranscribeRequested(id).has_value(), false);
    EXPECT_EQ(base::files::readText(capturingFolder / "details.json"), before);
  }
  clock_->advance(std::chrono::seconds(30));
  auto request = store_->markTranscribeRequested(stopped.id);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->folder, stoppedFolder);
  EXPECT_TRUE(request->details.transcribeRequestedAt);
  // Noting the request also renews updatedAt, so the two times have to agree.
  EXPECT_EQ(request->details.transcribeRequestedAt, request->details.updatedAt);
  EXPECT_FALSE(request->details.isStoppedAtMaximumAwaitingTranscribe());
  EXPECT_EQ(DetailsStore::read(stoppedFolder), request->details);
}

TEST_F(RecordingFolders, ATranscriptionRequestKeepsAChangeWrittenToTheDetailsDuringItsScan) {
  auto stopped = details("2024-03-05T10:00:00.000+01:00");
  Path folder = recordFolder(own_, "2024-03-05 100000", stopped);
  // Another writer (an edit on the application's file queue) renames the recording while the
  // request's scan walks the folders: the scan reads the folder's transcription state after its details.
  auto renamed = stopped;
  renamed.title = "Budget review";
  RecordingStore::TranscriptReaders readers;
  // Called in the middle of the scan, when the details in the store's hands are already older than
  // the file. Writing those back would undo the rename, so the request has to be added to what is
  // on disk by then.
  readers.state = [&](const Path& at, const RecordingDetails&) {
    EXPECT_TRUE(DetailsStore::write(renamed, at, me));
    return TranscriptionState{};
  };
  // Readers are handed over at construction, so this needs a store of its own, built on the
  // fixture's list, access, log and locks.
  auto store = std::make_unique<RecordingStore>(
      own_, list_, access_, log_, me, std::make_shared<tallowmere::SystemClock>(clock_), locks_, readers, plenty());
  auto request = store->markTranscribeRequested(stopped.id);
  ASSERT_TRUE(request);
  auto onDisk = DetailsStore::read(folder);
  ASSERT_TRUE(onDisk);
  EXPECT_EQ(onDisk->title, "Budget review") << "the rename is kept";
  EXPECT_TRUE(onDisk->transcribeRequestedAt) << "and the request is noted";
  // The caller gets the merged details, with both the new title and the request, and not the ones
  // the scan read.
  EXPECT_EQ(request->details, *onDisk);
}

TEST_F(RecordingFolders, AFolderWhoseOnlyRecordingIsBeingCapturedIsNotForgotten) {
  // The recording goes on in A after the person chose another folder: forgetting A would leave it
  // where no scan looks once it ends.
  Path a = chosen("A");
  Path b = chosen("B");
  auto capturing = details("2024-03-05T11:00:00.000+01:00", RecordingDetails::State::recording);
  recordFolder(a, "2024-03-05 110000", capturing);
  // The active recording is left out of the scan's results but still counts as something its
  // folder holds. The two questions have to stay separate, or A would look empty.
  store_->setActiveRecording(capturing.id);
  const std::vector<RecordingFolderBookmark> afterChoice = {entry(Role::current, b), entry(Role::earlier, a)};

  list_->set({entry(Role::current, a)});
  store_->choose(b);
  EXPECT_EQ(list_->read(), afterChoice) << "choosing another folder keeps A as earlier";

  // Set afresh so that the scan starts from this list whatever the choice above made of it.
  list_->set(afterChoice);
  auto scan = store_->scan(std::nullopt, false, ScanTrigger::request);
  EXPECT_TRUE(scan.recordings.empty()) << "the recording being captured is still not listed";
  EXPECT_EQ(list_->read(), afterChoice) << "a scan does not prune A";

  store_->setActiveRecording(std::nullopt);
  // Here no recording is set as active and the id is passed to the scan instead; A must be kept in
  // the same way.
  store_->scan(capturing.id, false, ScanTrigger::request);
  EXPECT_EQ(list_->read(), afterChoice) << "nor does a scan given the recording being captured";
}

TEST_F(RecordingFolders, ANewRecordFolderNeverTakesAnExistingName) {
  auto start = at("2024-03-05T10:00:00.000+01:00");
  // The parent folder does not exist yet, so makeRecordFolder has to create it along with the
  // record folder.
  Path in = own_ / "not yet made";
  auto first = store_->makeRecordFolder(in, start);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->filename(), "2024-03-05 100000");
  // A plain file takes the second name. Any entry of that name counts as taken, not just a folder,
  // so the count moves on: the bare name went to the first folder, " 2" to this file, and the next
  // folder gets " 3".
  ASSERT_TRUE(base::files::writeAtomically(in / "2024-03-05 100000 2", std::string_view("a file of that name")));
  auto second = store_->makeRecordFolder(in, start);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->filename(), "2024-03-05 100000 3");
  EXPECT_TRUE(std::filesystem::is_directory(*second));
}

}  // namespace
}  // namespace storetest
