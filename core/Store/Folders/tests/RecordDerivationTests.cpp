/*
 * Checks how RecordDerivation::row builds a RecordRow from a recording's details, its
 * transcription state, an older saved transcript and the row already stored. The builder functions
 * give each source document its own times, voice counts and titles, so an expected value shows
 * which source supplied it. Tests adjust these documents, wrap them with inputs() and pass them to
 * derive(), which calls the code under test with the fixture's folder and transcript store. Some
 * cases also depend on what is on disk, so they must write files, links or a transcript into the
 * scratch folder before deriving.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "base/Clock.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Store/Folders/RecordDerivation.hpp"
#include "core/Store/tests/StoreFixture.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace tallowmere::testing {
namespace {

using State = RecordRow::State;
using Details = RecordingDetails;

// The baseline for most cases: recorded to a normal end, with no request to transcribe. Its
// creation time of 100 and title "Planning" differ from storedRow(), which has 10 and "Old", so a
// test can tell a value taken from the details from one kept from the store.
Details finishedDetails() {
  Details d;
  d.id = uuid(1);
  d.createdAt = at(100);
  d.updatedAt = at(150);
  d.startedAt = at(100);
  d.state = Details::State::finished;
  d.endReason = Details::EndReason::finished;
  d.length = marlowgate::Seconds(60);
  d.title = "Planning";
  return d;
}

// Holds one numbered voice and the user's own, so a count that leaves the user out gives 1.
// transcript() gives 2, which lets a test see which document was counted. The update time of 300
// likewise differs from the transcript's 400 and the saved transcript's 500.
TranscriptionResult result(TranscriptionResult::State state) {
  TranscriptionResult r;
  r.id = uuid(50);
  r.updatedAt = at(300);
  r.state = state;
  r.engine = TranscriptionEngine::openAI;
  TranscriptionResult::Voice a;
  a.id = uuid(61);
  a.number = 1;
  TranscriptionResult::Voice user;
  user.id = uuid(60);
  user.isUser = true;
  r.voices = {a, user};
  return r;
}

// Two speaking voices who are not the user: uuid(61) and uuid(62).
Transcript transcript() {
  Transcript t;
  t.id = uuid(70);
  t.updatedAt = at(400);
  for (int n : {61, 62}) {
    Transcript::Voice v;
    v.id = uuid(n);
    v.number = n;
    t.voices.push_back(v);
    t.turns.push_back({uuid(n), marlowgate::Seconds(0), marlowgate::Seconds(1), "hello"});
  }
  return t;
}

// The entry's own id is 200 plus the voice number, so voice 61 gets uuid(261) and entries for
// different voices don't clash. An empty name with notParticipant set stands for a voice that
// needs no name.
Transcript::Name nameEntry(int voice, std::string name, bool notParticipant = false) {
  return {uuid(200 + voice), at(350),         at(350),        std::nullopt,
          uuid(voice),       std::move(name), notParticipant, std::nullopt};
}

// Three entries cover the three ways a voice can count: "Ada" is named, the second is marked as
// not a participant, and the third is neither. The expected counts are therefore 1 and 1, and the
// blank entry for uuid(63) must add to neither.
SavedTranscript saved(SavedTranscript::State state) {
  SavedTranscript s;
  s.updatedAt = at(500);
  s.state = state;
  s.names = {{uuid(80), at(500), at(500), std::nullopt, uuid(61), "Ada", false},
             {uuid(81), at(500), at(500), std::nullopt, uuid(62), "", true},
             {uuid(82), at(500), at(500), std::nullopt, uuid(63), "", false}};
  return s;
}

// An earlier row for the same recording id, whose time, title and folder all differ from what the
// details and scratch folder give, so stale values stand out after a new derivation.
RecordRow storedRow() {
  RecordRow row;
  row.id = uuid(1);
  row.createdAt = at(10);
  row.updatedAt = at(20);
  row.deviceID = storeDevice;
  row.folderPath = "/elsewhere/1";
  row.title = "Old";
  return row;
}

class RecordDerivationTest : public ::testing::Test {
 protected:
  RecordRow derive(RecordDerivation::Inputs in) {
    // A folder the test has set is kept; only an empty one is replaced by the scratch folder. The
    // path test relies on this to pass its own unnormalised path.
    if (in.folder.empty()) in.folder = folder_.path();
    return RecordDerivation::row(in, transcripts_);
  }
  RecordDerivation::Inputs inputs(Details d, std::optional<TranscriptionState> state = std::nullopt) {
    RecordDerivation::Inputs in;
    // The id must be copied before the details are moved from on the next line.
    in.id = d.id;
    in.details = std::move(d);
    in.state = std::move(state);
    // Later than the other times the tests use, so a row stamped with the derivation time can't be
    // mistaken for one that copied a document's time.
    in.now = at(1000);
    in.deviceID = storeDevice;
    return in;
  }

  // Declaration order matters here: members are constructed from top to bottom, and transcripts_
  // is given ownWrites_, clock_ and locks_, while ownWrites_ is given clock_. Destruction runs in
  // reverse, so the store goes before what it was built with.
  ScratchFolder folder_;
  base::ManualClock clock_;
  OwnWrites ownWrites_{clock_};
  base::FileLocks locks_;
  TranscriptStore transcripts_{ownWrites_, clock_, locks_};
};

// Covers the choice of state from two sources. Without a transcription state the details decide;
// once a result or transcript exists it takes over, which is why a recording with a result in
// progress is expected to be transcribing rather than recording.
TEST_F(RecordDerivationTest, StateFollowsDetailsAndTranscription) {
  auto maximum = finishedDetails();
  maximum.endReason = Details::EndReason::maximum;
  auto asked = maximum;
  // A request to transcribe outweighs having ended at the maximum: the same details give stopped
  // without it and waiting with it.
  asked.transcribeRequestedAt = at(200);
  auto recording = finishedDetails();
  recording.state = Details::State::recording;
  auto importing = finishedDetails();
  importing.state = Details::State::importing;

  auto held = transcript();
  held.heldAt = at(390);
  // Both copies inherit heldAt, so only the names differ. In allNamed, 61 is "Ada" and 62 is not a
  // participant, which settles both voices and gives named. In oneNamed, 62 has no entry, so the
  // row stays held.
  auto allNamed = held;
  allNamed.names = {nameEntry(61, "Ada"), nameEntry(62, "", true)};
  auto oneNamed = held;
  oneNamed.names = {nameEntry(61, "Ada")};
  auto notHeld = transcript();
  notHeld.names = {};
  auto gappy = transcript();
  gappy.gaps = {{marlowgate::Seconds(0), marlowgate::Seconds(1), std::nullopt}};

  auto complete = [](std::optional<Transcript> t) {
    return TranscriptionState{TranscriptionState::Complete{result(TranscriptionResult::State::complete), std::move(t)}};
  };
  struct Case {
    const char* name;
    Details details;
    std::optional<TranscriptionState> state;
    State expected;
  };
  const std::vector<Case> cases = {
      {"finished without a state", finishedDetails(), std::nullopt, State::waiting},
      {"stopped at the maximum", maximum, std::nullopt, State::stopped},
      {"maximum but transcription asked for", asked, std::nullopt, State::waiting},
      {"importing", importing, std::nullopt, State::importing},
      {"recording", recording, std::nullopt, State::recording},
      {"recording with a result in progress", recording,
       TranscriptionState{TranscriptionState::InProgress{result(TranscriptionResult::State::inProgress)}},
       State::transcribing},
      {"waiting state", finishedDetails(), TranscriptionState{}, State::waiting},
      {"held, every voice named", finishedDetails(), complete(allNamed), State::named},
      {"held, one voice without a name", finishedDetails(), complete(oneNamed), State::held},
      {"not held", finishedDetails(), complete(notHeld), State::transcribed},
      {"transcript with gaps", finishedDetails(), complete(gappy), State::transcribed},
      {"no transcript yet", finishedDetails(), complete(std::nullopt), State::transcribed},
      {"received, held and named", finishedDetails(), TranscriptionState{TranscriptionState::Received{allNamed}},
       State::named},
  };
  for (const auto& c : cases) {
    // The case name is printed on failure, and EXPECT lets the remaining cases run.
    EXPECT_EQ(derive(inputs(c.details, c.state)).state, c.expected) << c.name;
  }
}

// Follows the same named transcript through three situations: complete, complete with gaps, and
// received without a result. The gaps alone are enough to move the time and the voice counts from
// the transcript to the result.
TEST_F(RecordDerivationTest, TranscriptionFactsComeFromTheDocumentThatDecides) {
  auto named = transcript();
  named.heldAt = at(390);
  named.names = {nameEntry(61, "Ada"), nameEntry(62, "", true)};

  // A complete transcript without gaps: its own counts and time, the engine of the result.
  auto row = derive(inputs(finishedDetails(), TranscriptionState{TranscriptionState::Complete{
                                                  result(TranscriptionResult::State::complete), named}}));
  EXPECT_EQ(row.transcriptUpdatedAt, at(400));
  EXPECT_EQ(row.voices, 2);
  EXPECT_EQ(row.voicesNamed, 1);
  EXPECT_EQ(row.voicesNotParticipant, 1);
  EXPECT_EQ(row.engine, TranscriptionEngine::openAI);

  // Gaps and no saved transcript: the result's completion time, no names counted.
  auto gappy = named;
  gappy.gaps = {{marlowgate::Seconds(0), marlowgate::Seconds(1), std::nullopt}};
  auto finished = result(TranscriptionResult::State::complete);
  finished.completedAt = at(320);
  row = derive(inputs(finishedDetails(), TranscriptionState{TranscriptionState::Complete{finished, gappy}}));
  EXPECT_EQ(row.transcriptUpdatedAt, at(320));
  EXPECT_EQ(row.voicesNamed, 0);
  EXPECT_EQ(row.voices, 1);  // the result's voices, the user's left out

  // Received: no engine, no failure.
  row = derive(inputs(finishedDetails(), TranscriptionState{TranscriptionState::Received{named}}));
  EXPECT_EQ(row.engine, std::nullopt);
  EXPECT_EQ(row.failureCode, std::nullopt);
  EXPECT_EQ(row.transcriptUpdatedAt, at(400));
}

// A failed state carries no transcript, so the time can only come from one stored in the folder.
// The first derivation runs before anything is written and expects no time; the second runs after
// the write and expects 400. A failed result without failure details still gives the failed state,
// just with no code.
TEST_F(RecordDerivationTest, FailedResultTakesItsCodeAndTheNamedTranscriptTime) {
  auto failing = result(TranscriptionResult::State::failed);
  auto row = derive(inputs(finishedDetails(), TranscriptionState{TranscriptionState::Failed{failing}}));
  EXPECT_EQ(row.state, State::failed);
  EXPECT_EQ(row.failureCode, std::nullopt);
  EXPECT_EQ(row.transcriptUpdatedAt, std::nullopt);

  failing.failure = TranscriptionResult::Failure{"transcription.service_refused", 3};
  auto t = transcript();
  t.recordingID = uuid(1);
  ASSERT_TRUE(transcripts_.write(t, folder_.path(), uuid(60)));
  row = derive(inputs(finishedDetails(), TranscriptionState{TranscriptionState::Failed{failing}}));
  EXPECT_EQ(row.failureCode, "transcription.service_refused");
  // Stops the test here if there is no time, since the next line dereferences the optional.
  ASSERT_TRUE(row.transcriptUpdatedAt);
  // The time has been through the store, so only its milliseconds are compared, not the whole
  // value.
  EXPECT_EQ(row.transcriptUpdatedAt->millisecondsSince1970, at(400).millisecondsSince1970);
}

TEST_F(RecordDerivationTest, SavedTranscriptDecidesWithoutAUsableTranscript) {
  // The empty second member means complete but with no transcript, which leaves the saved
  // transcript to supply the state, the time and the name counts.
  auto complete = TranscriptionState{TranscriptionState::Complete{result(TranscriptionResult::State::complete), {}}};
  struct Case {
    SavedTranscript::State saved;
    bool copyOn;
    State state;
    std::optional<RecordRow::CopyState> markdown;
  };
  // The copy setting matters only while saving is still pending: waitingToSave gives a waiting
  // copy with it on and none with it off. A transcript already saved reports its copy as written
  // even with the setting off, and a held one has no copy state even with it on.
  const std::vector<Case> cases = {
      {SavedTranscript::State::held, true, State::held, std::nullopt},
      {SavedTranscript::State::waitingToSave, true, State::transcribed, RecordRow::CopyState::waiting},
      {SavedTranscript::State::waitingToSave, false, State::transcribed, std::nullopt},
      {SavedTranscript::State::saved, false, State::named, RecordRow::CopyState::written},
  };
  for (const auto& c : cases) {
    auto in = inputs(finishedDetails(), complete);
    in.old = saved(c.saved);
    in.old->fileName = "Planning.md";
    in.old->savedAt = at(510);
    in.markdownCopyOn = c.copyOn;
    auto row = derive(in);
    EXPECT_EQ(row.state, c.state) << static_cast<int>(c.saved);
    EXPECT_EQ(row.markdownState, c.markdown) << static_cast<int>(c.saved);
    EXPECT_EQ(row.transcriptUpdatedAt, at(500));
    EXPECT_EQ(row.voicesNamed, 1);
    EXPECT_EQ(row.voicesNotParticipant, 1);
    if (c.markdown == RecordRow::CopyState::written) {
      EXPECT_EQ(row.markdownFileName, "Planning.md");
      EXPECT_EQ(row.markdownWrittenAt, at(510));
    }
  }
  // An existing row's Markdown state wins over the saved transcript.
  auto in = inputs(finishedDetails(), complete);
  in.old = saved(SavedTranscript::State::saved);
  in.old->fileName = "Old.md";
  RecordRow existing = storedRow();
  existing.markdownState = RecordRow::CopyState::moved;
  existing.markdownFileName = "Kept.md";
  in.existing = existing;
  auto row = derive(in);
  EXPECT_EQ(row.markdownState, RecordRow::CopyState::moved);
  EXPECT_EQ(row.markdownFileName, "Kept.md");
}

// Separates columns carried over from an existing row from those worked out afresh. Creation and
// deletion times, indexing, series, project, originating device and the due rename are kept; title
// and availability are replaced, so "Old" becomes "Planning" and missing becomes present. With no
// existing row, the creation time comes from the details and the device from the inputs.
TEST_F(RecordDerivationTest, StoreOnlyColumnsSurviveAndAFirstDerivationStartsClean) {
  auto first = derive(inputs(finishedDetails()));
  EXPECT_EQ(first.createdAt, at(100));
  EXPECT_EQ(first.madeOnDeviceID, storeDevice);
  EXPECT_EQ(first.indexedAt, std::nullopt);
  EXPECT_FALSE(first.markdownRenameDue);
  EXPECT_EQ(first.seriesID, std::nullopt);
  EXPECT_EQ(first.updatedAt, at(1000));
  EXPECT_EQ(first.availability, RecordRow::Availability::present);

  RecordRow existing = storedRow();
  // Neighbouring but distinct times, so a mix-up between these three columns would show.
  existing.createdAt = at(7);
  existing.deletedAt = at(8);
  existing.indexedAt = at(9);
  existing.seriesID = uuid(90);
  existing.projectID = uuid(91);
  existing.madeOnDeviceID = uuid(92);
  existing.markdownRenameDue = true;
  existing.availability = RecordRow::Availability::missing;
  auto in = inputs(finishedDetails());
  in.existing = existing;
  auto again = derive(in);
  EXPECT_EQ(again.createdAt, at(7));
  EXPECT_EQ(again.deletedAt, at(8));
  EXPECT_EQ(again.indexedAt, at(9));
  EXPECT_EQ(again.seriesID, uuid(90));
  EXPECT_EQ(again.projectID, uuid(91));
  EXPECT_EQ(again.madeOnDeviceID, uuid(92));
  EXPECT_TRUE(again.markdownRenameDue);
  EXPECT_EQ(again.availability, RecordRow::Availability::present);
  EXPECT_EQ(again.title, "Planning");
}

TEST_F(RecordDerivationTest, StackShowsTheNewestThreeImagesWhoseFilesExist) {
  auto d = finishedDetails();
  // The folder has to exist first, because an ofstream doesn't create directories; without it no
  // image file would appear and the stack would come out empty.
  std::filesystem::create_directories(folder_ / "images");
  auto image = [&](int n, std::int64_t when, Details::Image::Kind kind, bool file) {
    Details::Image i;
    i.id = uuid(n);
    i.kind = kind;
    i.fileName = "image-" + std::to_string(n) + ".png";
    // Odd and even numbers get a different second argument, so images 4 and 5 must tie on 30 even
    // though their time values were built differently.
    i.createdAt = at(when, n % 2 ? 0 : 7200);
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the row is derived.
    if (file) std::ofstream(folder_ / "images" / i.fileName) << "x";
    d.images.push_back(i);
  };
  using K = Details::Image::Kind;
  image(1, 10, K::screenshot, true);
  image(2, 50, K::attendees, true);  // never shown
  image(3, 40, K::photo, false);     // its file is gone
  image(4, 30, K::dropped, true);
  image(5, 30, K::still, true);  // ties with 4: details order kept
  image(6, 20, K::screenshot, true);
  // By time, 2 comes first but is dropped for its kind, then 3 for its missing file. That leaves
  // 4, 5, 6 and 1, and the limit of three cuts off 1 although its file exists. The count still
  // covers all six images.
  auto row = derive(inputs(d));
  EXPECT_EQ(row.imageCount, 6);
  std::vector<RecordRow::StackedImage> expected = {
      {uuid(4), "image-4.png"}, {uuid(5), "image-5.png"}, {uuid(6), "image-6.png"}};
  EXPECT_EQ(row.imageStack, expected);
}

TEST_F(RecordDerivationTest, FolderPathIsStandardisedWithoutResolvingLinks) {
  std::filesystem::create_directories(folder_ / "real");
  std::filesystem::create_directory_symlink(folder_ / "real", folder_ / "link");
  auto in = inputs(finishedDetails());
  // Nothing creates "x", so the ".." has to be removed from the text of the path rather than by
  // looking on disk. The result must end in "link": following the link would give "real" instead,
  // and the final "." must leave no trailing separator.
  in.folder = folder_.path() / "x" / ".." / "link" / ".";
  auto row = derive(in);
  EXPECT_EQ(row.folderPath, (folder_.path() / "link").string());
}

}  // namespace
}  // namespace tallowmere::testing
