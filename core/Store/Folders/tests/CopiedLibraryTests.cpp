// A data folder copied elsewhere (cp -a, rsync, another computer) and the program started on the
// copy: every folder has new identities, times and a new path, but the same documents. The launch
// after the copy must know them as unchanged by what they hold and read only what was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Recordings/tests/RecordingStoreTestSupport.hpp"
#include "core/Store/Folders/Reconciler.hpp"
#include "core/Store/Folders/StoreFolders.hpp"
#include "core/Store/tests/StoreFixture.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace tallowmere::testing {
namespace {

using Path = std::filesystem::path;

// What one launch's scan and reconciliation saw and did.
struct Launch {
  RecordingStore::Scan scan;
  Reconciler::Outcome outcome;
};

class CopiedLibraryTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    reconciler_ = std::make_unique<Reconciler>(store_, log_, clock_, *transcripts_);
  }
  void TearDown() override { reconciler_.reset(); }

  // A finished, transcribed record of two voices, one named, with both tracks.
  void addRecord(const Path& recordings, int n) {
    auto d = storetest::details("2024-03-05T10:00:00.000+01:00");
    d.id = uuid(n);
    d.length = marlowgate::Seconds(60);
    const auto folder = storetest::recordFolder(recordings, "record-" + std::to_string(n), d, owner_);
    for (auto source : d.audioSources())
      ASSERT_TRUE(base::files::writeAtomically(folder / trackFileName(source), std::string_view("a")));
    TranscriptionResult result;
    result.id = uuid(2000 + n);
    result.recordingID = d.id;
    result.updatedAt = at(5000 + n);
    result.state = TranscriptionResult::State::complete;
    Transcript transcript;
    transcript.id = uuid(3000 + n);
    transcript.recordingID = d.id;
    transcript.updatedAt = result.updatedAt;
    for (int v = 0; v < 2; ++v) {
      const auto voiceID = uuid(4000 + n * 10 + v);
      transcript.voices.push_back({voiceID, v + 1, false, {}, {}});
      result.voices.push_back({});
      result.voices.back().id = voiceID;
      result.voices.back().number = v + 1;
      transcript.turns.push_back({voiceID, marlowgate::Seconds(v * 10.0), marlowgate::Seconds(v * 10.0 + 8),
                                  "the budget for the quarter " + std::to_string(n)});
    }
    transcript.names.push_back({uuid(5000 + n), result.updatedAt, result.updatedAt, std::nullopt,
                                transcript.voices[0].id, "Grace Hopper", false, std::nullopt});
    ResultStore results(*locks_, folder, owner_, {});
    ASSERT_TRUE(results.write(result));
    ASSERT_TRUE(transcripts_->write(transcript, folder, owner_));
  }

  // A launch over `recordings`: the walk, told what the store knows, and the reconciliation.
  Launch launch(const Path& recordings, RecordingStore::Documents documents) {
    RecordingStore walker(recordings, std::make_shared<storetest::MemoryFolderList>(),
                          std::make_shared<storetest::PathAccess>(), std::make_shared<storetest::RecordedLog>(), owner_,
                          std::make_shared<tallowmere::SystemClock>(std::make_shared<base::ManualClock>()), locks_,
                          RecordingStore::TranscriptReaders::over(transcripts_));
    walker.setKnownFolders([&] { return store_->folders().settledFolderStamps(false); });
    Launch done{walker.scan(std::nullopt, false, ScanTrigger::launch, documents), {}};
    done.outcome = reconciler_->reconcile(done.scan, std::nullopt, "Margaret Hamilton", false);
    store_->waitForWrites();
    return done;
  }

  // The records whose transcript documents a launch read: in the scan, or left to the run.
  static std::set<base::UUID> readBy(const Launch& launch) {
    std::set<base::UUID> read = launch.scan.unread;
    for (const auto& [id, state] : launch.scan.states) read.insert(id);
    return read;
  }

  base::UUID owner_ = base::UUID::random();
  OwnWrites ownWrites_{*clock_};
  std::shared_ptr<base::FileLocks> locks_ = std::make_shared<base::FileLocks>();
  std::shared_ptr<TranscriptStore> transcripts_ = std::make_shared<TranscriptStore>(ownWrites_, *clock_, *locks_);
  std::unique_ptr<Reconciler> reconciler_;
};

TEST_F(CopiedLibraryTest, ACopiedLibraryIsReadAgainOnlyWhereItsDocumentsDiffer) {
  struct Case {
    const char* name;
    std::function<void(const Path& folder)> afterTheCopy;
    bool readAgain;
  };
  const auto rewrite = [](const char* file, const std::string& replace, const std::string& with) {
    return [=](const Path& folder) {
      auto text = base::files::readText(folder / file);
      ASSERT_TRUE(text);
      const auto at = text->find(replace);
      ASSERT_NE(at, std::string::npos);
      text->replace(at, replace.size(), with);
      ASSERT_TRUE(base::files::writeAtomically(folder / file, std::string_view(*text)));
    };
  };
  const std::vector<Case> cases{
      {"copied as it was", [](const Path&) {}, false},
      {"its transcript rewritten with the same words", rewrite("record-transcript.json", "quarter", "quarter"), false},
      {"its transcript rewritten with other words", rewrite("record-transcript.json", "quarter", "year"), true},
      {"its details rewritten with another title", rewrite("details.json", "Meeting", "Review"), true},
      {"a track gone", [](const Path& folder) { std::filesystem::remove(folder / "microphone.caf"); }, true},
      {"a file of its own left in it", [](const Path& folder) { std::ofstream(folder / "notes.txt") << "x"; }, true},
  };
  const auto first = folder_ / "first" / "Recordings";
  const auto copy = folder_ / "copy" / "Recordings";
  std::filesystem::create_directories(first);
  for (int n = 1; n <= static_cast<int>(cases.size()); ++n) addRecord(first, n);
  // The first launch reads every record itself, as a launch over a new store does.
  const auto adopted = launch(first, RecordingStore::Documents::leftUnread);
  ASSERT_EQ(adopted.outcome.adopted, static_cast<std::int64_t>(cases.size()));
  ASSERT_EQ(store_->folders().settledFolderStamps(false).size(), cases.size());

  // New identities and times in every folder, and a new path.
  std::filesystem::create_directories(copy.parent_path());
  std::filesystem::copy(first, copy, std::filesystem::copy_options::recursive);
  for (std::size_t i = 0; i < cases.size(); ++i) cases[i].afterTheCopy(copy / ("record-" + std::to_string(i + 1)));

  std::optional<RecordStoreSnapshot> published;
  store_->onChange([&](const RecordStoreSnapshot& snapshot) { published = snapshot; });
  const auto relaunched = launch(copy, RecordingStore::Documents::readAFew);
  // The window is shown where every record now lies.
  ASSERT_TRUE(published);
  ASSERT_EQ(published->records.size(), cases.size());
  for (const auto& row : published->records) EXPECT_EQ(row.folder().parent_path(), copy) << row.title;
  const auto read = readBy(relaunched);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const auto id = uuid(static_cast<int>(i + 1));
    EXPECT_EQ(read.contains(id), cases[i].readAgain);
    EXPECT_EQ(relaunched.scan.unchanged.contains(id), !cases[i].readAgain);
    // Read again or not, the row now names the copy's folder.
    const auto row = store_->record(id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->folder().parent_path(), copy);
  }
  EXPECT_FALSE(relaunched.outcome.failed);
  EXPECT_EQ(relaunched.outcome.adopted, 0);

  // The copy's stamps are kept: the launch after knows every folder by its stamp alone and moves
  // nothing.
  const auto after = launch(copy, RecordingStore::Documents::readAFew);
  EXPECT_TRUE(readBy(after).empty());
  EXPECT_TRUE(after.scan.sameContents.empty());
  EXPECT_EQ(after.scan.unchanged.size(), cases.size());
  EXPECT_EQ(after.outcome.moved, 0);
}

}  // namespace
}  // namespace tallowmere::testing
