// The report composer: keeping the draft, pictures, the spoken description over a capture engine
// that plays scripted sound, and submitting.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "base/MainQueue.hpp"
#include "core/Capture/tests/RecordingSessionFixture.hpp"
#include "core/Events/tests/SeenEvent.hpp"
#include "core/Reports/ReportDraftModel.hpp"
#include "core/Reports/ReportRecorder.hpp"
#include "core/Reports/tests/ReportDraftModelProbe.hpp"
#include "core/Reports/tests/ReportsTestLog.hpp"
#include "core/Reports/tests/ScriptedReportService.hpp"

namespace composertest {

using namespace tallowmere;
using namespace reportstest;
using Model = ReportDraftModel;

// Drives one report composer model while background work, timers, wall time, the sender's service
// and the microphone are held by the fixture, so that they move only when a test moves them.
// make() builds a sender and a model over one shared draft store. A test then edits or records,
// and calls settle() to run queued work or runTimers() to fire delayed saves. Outcomes are read
// from the model, from files under a temporary folder, and from events_, where each recorded event
// is kept as one line of text.
const base::UUID accountID = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");

// Takes any bytes as a picture of their own, PNG when they begin with "png".
class PassingCoder final : public ReportImageCoder {
 public:
  // Hands the bytes back unchanged, so a test can compare the stored file with what it gave. The
  // ending chosen here shows up in the stored name: "png0" is kept as the picture's id followed by
  // ".png", while "jpeg-b" counts as a JPEG because it lacks the prefix.
  std::expected<ReportImages::Encoded, ReportImages::Refusal> recode(base::ByteView bytes) override {
    std::string text(bytes.begin(), bytes.end());
    if (text == "junk") return std::unexpected(ReportImages::NotImage{});
    const bool png = text.starts_with("png");
    return ReportImages::Encoded{base::Bytes(bytes.begin(), bytes.end()), png ? "image/png" : "image/jpeg",
                                 png ? "png" : "jpg"};
  }
};

// The model and its recorder are given the same engine_ and clock_, so sound pushed into the
// engine's microphone reaches the recording, stamped by the clock the recorder reads. Many
// callbacks capture this fixture, so model and sender must not be run after it is gone.
class ReportDraftModelTest : public ::testing::Test {
 protected:
  void SetUp() override { account_->signedIn = ReportsAccount::Session{accountID, "zoe@example.org"}; }
  // The model goes first because it was given the sender. Both are released while the queues,
  // timers and clock that their callbacks refer to still exist.
  void TearDown() override {
    model_.reset();
    sender_.reset();
  }

  // May be called again within a test: the new sender and model read the same store and account,
  // so the second call acts like a restart. It resumes an editing draft if one is on disk, and
  // begins a new one if the last was submitted.
  std::shared_ptr<Model> make() {
    // The sender's timer drops the work it is given and returns a cancel that does nothing. A
    // retry therefore never fires, and a phase such as WaitingForNetwork stays put to be checked.
    sender_ = ReportSender::make({store_, account_, service_, nullptr, keptLog(lines_),
                                  [] {
                                    return marlowgate::Timestamp{1'700'000'000'000, 0};
                                  },
                                  nullptr, &main_,
                                  [this](std::function<void()> work) { background_.push_back(std::move(work)); },
                                  [](double, std::function<void()>) -> ReportSender::Cancel { return [] {}; }});
    Model::Setup setup{store_,
                       sender_,
                       account_,
                       engine_,
                       std::make_shared<PassingCoder>(),
                       keptLog(lines_),
                       [this](const TallowmereEvent& event) { events_.push_back(eventText(event)); },
                       [this] {
                         // Each reading is one millisecond later than the one before, so two
                         // stamps are never equal by chance. This is what lets an unchanged
                         // updatedAt prove that no edit was stamped.
                         return marlowgate::Timestamp{now_++, 0};
                       },
                       [this] { return meeting_; },
                       [this](std::function<void(std::string)> give) { give(diagnostics_); },
                       [this](const std::filesystem::path& folder) {
                         return std::make_shared<ReportRecorder>(folder, recorderDependencies());
                       },
                       false,
                       AppInfo{"2.1", "417", "", false},
                       "ThinkPad",
                       "Debian 12",
                       &main_,
                       [this](std::function<void()> work) { background_.push_back(std::move(work)); },
                       [this](double seconds, std::function<void()> work) -> Model::Cancel {
                         // Ids only grow and the map is sorted by id, so timers_.begin() is the
                         // timer set first. Cancelling erases by id, which does nothing if the
                         // timer has already fired.
                         const int id = nextTimer_++;
                         timers_[id] = {seconds, std::move(work)};
                         return [this, id] { timers_.erase(id); };
                       }};
    model_ = Model::make(std::move(setup));
    probeOf(*model_).setPollsOnItsOwn(false);
    return model_;
  }
  RecordingSession::Dependencies recorderDependencies() {
    RecordingSession::Dependencies d;
    d.engine = engine_;
    d.clock = std::make_shared<SystemClock>(clock_);
    // Wraps the manual clock, so that recorded time passes only as speak() advances it.
    d.log = keptLog(lines_);
    d.sleepGuard = std::make_shared<NoSleepGuard>();
    d.disk = std::make_shared<sessiontest::FakeDisk>();
    d.utcOffset = [](base::Clock::WallTime) { return 0; };
    return d;
  }
  // The name, then each property in key order as key=value.
  static std::string eventText(const TallowmereEvent& event) {
    const SeenEvent recorded = seen(event);
    std::string text = recorded.name;
    for (const auto& [key, value] : recorded.properties) {
      text += " " + key + "=";
      // A value that is neither text, flag nor whole number leaves a bare "key=". A submission
      // reads "report_submitted hasRecording=false hasText=true images=2 transcript=not_wanted".
      if (const auto* word = value.string())
        text += *word;
      else if (const auto* flag = value.boolean())
        text += *flag ? "true" : "false";
      else if (const auto* count = value.integer())
        text += std::to_string(*count);
    }
    return text;
  }
  void settle() {
    // Background work may post to the main queue, and main-queue work may start more background
    // work, so the two are run in turn until both are empty. Timers are left alone: a save waiting
    // for its delay is still waiting afterwards.
    while (!background_.empty() || main_.pendingCount() > 0) {
      while (!background_.empty()) {
        auto work = std::move(background_.front());
        background_.pop_front();
        work();
      }
      main_.drain();
    }
  }
  // Fires the timers due within `seconds`, oldest first.
  void runTimers() {
    // Delays are not looked at: everything pending runs, the lowest id first, including timers set
    // by the work itself. Each entry is erased before its work is called, so the work can set or
    // cancel timers without disturbing the entry in hand.
    while (!timers_.empty()) {
      auto first = timers_.begin();
      auto work = std::move(first->second.second);
      timers_.erase(first);
      work();
    }
  }
  // `seconds` of the microphone, pushed in tenths and drained by polls as time passes.
  void speak(double seconds, float amplitude) {
    // One round is 4,800 samples at 48,000 a second, which is 0.1 s, so 12.5 seconds takes 125
    // rounds. The push is stamped with the time before the clock advances, the start of that
    // tenth. Polling in every round drains the ring before the next push. A failed assertion here
    // leaves only this helper, not the test that called it.
    for (int tenth = 0; tenth < std::lround(seconds * 10); ++tenth) {
      const double at = std::chrono::duration<double>(clock_->uptime()).count();
      std::vector<float> samples(4800);
      for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = amplitude * float(std::sin(double(i) * 0.05));
      ASSERT_TRUE(engine_->microphone->ring->push(at, 48'000, samples));
      clock_->advance(std::chrono::milliseconds(100));
      model_->poll();
    }
  }
  // Matches by the start of the text, so a test can count one kind of event without listing the
  // others. The order of recording is kept.
  std::vector<std::string> eventsNamed(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& event : events_)
      if (event.starts_with(prefix)) out.push_back(event);
    return out;
  }

  // Members are built in the order they are declared. store_ takes the folder's path and the log
  // lines as it is built, so both must stand above it.
  TemporaryFolder data_;
  std::shared_ptr<KeptLines> lines_ = std::make_shared<KeptLines>();
  ReportDraftStore store_{data_.path, accountID, keptLog(lines_)};
  std::shared_ptr<TestReportsAccount> account_ = std::make_shared<TestReportsAccount>();
  std::shared_ptr<ScriptedReportService> service_ = std::make_shared<ScriptedReportService>();
  std::shared_ptr<sessiontest::FakeEngine> engine_ = std::make_shared<sessiontest::FakeEngine>();
  std::shared_ptr<base::ManualClock> clock_ = std::make_shared<base::ManualClock>();
  // The model and the sender both post here, and nothing posted runs until a test drains the
  // queue.
  base::ManualMainQueue main_;
  std::deque<std::function<void()>> background_;
  // Timer id to its delay in seconds and its work. The delay is kept only so that tests can check
  // it.
  std::map<int, std::pair<double, std::function<void()>>> timers_;
  int nextTimer_ = 0;
  std::int64_t now_ = 1'700'000'000'000;
  bool meeting_ = false;
  // Read when the model asks for diagnostics, not when the model is built, so a test may replace
  // it after make().
  std::string diagnostics_ = R"({"kind":"diagnostics"})";
  std::vector<std::string> events_;
  std::shared_ptr<ReportSender> sender_;
  std::shared_ptr<Model> model_;
};

TEST_F(ReportDraftModelTest, TheNewestEditingDraftIsResumedAndEditsAreWrittenOnceASecondAfterTheLast) {
  // The submitted draft carries the latest time of the three, 3 against 2 and 1, so choosing by
  // time alone would pick it. It is passed over because it is no longer being edited.
  ReportDraft older(base::UUID::random(), {1, 0});
  older.text = "older";
  ReportDraft newer(base::UUID::random(), {2, 0});
  newer.text = "newer";
  newer.recording = ReportDraft::Recording{599.5};
  ReportDraft submitted(base::UUID::random(), {3, 0});
  submitted.state = ReportDraft::State::submitted;
  for (const auto* draft : {&older, &newer, &submitted}) ASSERT_TRUE(store_.write(*draft));
  make();
  EXPECT_EQ(model_->draft().clientID, newer.clientID);
  EXPECT_EQ(model_->recorder(), Model::Recorder(Model::Recorded{599.5, false}));

  model_->setText("a");
  model_->setText("ab");
  model_->setText("abc");
  EXPECT_EQ(timers_.size(), 1u) << "each edit replaces the pending save";
  EXPECT_EQ(timers_.begin()->second.first, 1.0);
  // The edits are only in memory so far; the file keeps its old text until the timer fires.
  EXPECT_EQ(store_.read(newer.clientID)->text, "newer");
  runTimers();
  EXPECT_EQ(store_.read(newer.clientID)->text, "abc");
  const auto stamped = model_->draft().updatedAt;
  model_->setText("abc");
  EXPECT_TRUE(timers_.empty()) << "the same text again changes nothing";
  EXPECT_EQ(model_->draft().updatedAt, stamped);

  // Emptied, the written draft is deleted at the next write.
  model_->removeRecording();
  // The recording had to go first: a draft with a recording has content however blank its text is.
  // With both gone, text of spaces and line breaks counts as empty.
  model_->setText(" \n ");
  runTimers();
  EXPECT_FALSE(std::filesystem::exists(store_.draftFolder(newer.clientID)));
}

TEST_F(ReportDraftModelTest, APictureWhoseFileCannotBeWrittenIsNotAddedAndSaysSoByName) {
  make();
  // A file where the draft's pictures folder belongs: nothing can be written under it.
  const auto folder = store_.imagesFolder(model_->draft().clientID);
  // Only the parent is made, because the name of the pictures folder itself must stay free for the
  // file that blocks it.
  std::filesystem::create_directories(folder.parent_path());
  ASSERT_TRUE(base::files::writeAtomically(folder, base::bytesOf("in the way")));
  EXPECT_EQ(model_->addImage(base::bytesOf("png"), "whiteboard.png", std::nullopt, ReportImageSource::dropped),
            Model::ImageResult::notImage);
  // The returned result is the same notImage that unreadable bytes give. The picture line is what
  // tells the two apart, NotSaved here against NotImage there.
  EXPECT_EQ(model_->pictureLine(), std::optional<Model::PictureLine>(Model::NotSaved{"whiteboard.png"}));
  EXPECT_TRUE(model_->draft().images.empty());
}

TEST_F(ReportDraftModelTest, TextIsCutToTenThousandUnitsNeverInsideACharacter) {
  // The limit counts UTF-16 units, not bytes. 9,999 letters and an emoji make 10,001 units, so the
  // emoji is dropped whole and 9,999 remain. 9,998 letters and the emoji make exactly 10,000 and
  // are kept, though they take 10,002 bytes. In the last case the plain "e" would fit as unit
  // 10,000, but its accent would not, so both go.
  EXPECT_EQ(Model::within(std::string(10'001, 'a'), 10'000).size(), 10'000u);
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  EXPECT_EQ(Model::within(std::string(9'999, 'a') + emoji, 10'000), std::string(9'999, 'a'));
  EXPECT_EQ(Model::within(std::string(9'998, 'a') + emoji, 10'000), std::string(9'998, 'a') + emoji);
  EXPECT_EQ(Model::within(std::string(9'999, 'a') + "e\xCC\x81", 10'000), std::string(9'999, 'a'))
      << "an accent stays with its letter";
}

TEST_F(ReportDraftModelTest, PicturesAreCheckedStoredAndCountedToTen) {
  make();
  EXPECT_EQ(model_->addImage(base::bytesOf("junk"), "a.txt", std::nullopt, ReportImageSource::dropped),
            Model::ImageResult::notImage);
  EXPECT_EQ(model_->pictureLine(), std::optional<Model::PictureLine>(Model::NotImage{"a.txt"}));
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(model_->addImage(base::bytesOf("png" + std::to_string(i)), "p", std::nullopt, ReportImageSource::dropped),
              Model::ImageResult::added);
  // The line appears as soon as the tenth picture is in, before an eleventh has been tried.
  EXPECT_EQ(model_->pictureLine(), std::optional<Model::PictureLine>(Model::Limit{}));
  EXPECT_EQ(model_->addImage(base::bytesOf("png"), "p", std::nullopt, ReportImageSource::dropped),
            Model::ImageResult::limit);
  const auto& first = model_->draft().images.front();
  EXPECT_EQ(first.file, first.id.text() + ".png");
  EXPECT_EQ(base::files::readText(*model_->imageFile(first)), "png0");

  // A screenshot that is no picture records the drop's refusal and no screenshot event.
  model_->removeImage(first.id);
  // Nine pictures are left after the removal, so the junk screenshot is refused for its bytes and
  // not for the limit. An empty optional stands for a capture that gave nothing, which has an
  // event of its own.
  events_.clear();
  model_->screenshotTaken(std::optional(base::bytesOf("junk")), "Screenshot");
  model_->screenshotTaken(std::optional<base::Bytes>(), "Screenshot");
  EXPECT_EQ(events_, (std::vector<std::string>{"report_image_dropped result=not_image",
                                               "report_screenshot_taken result=nothing_to_take"}));
}

TEST_F(ReportDraftModelTest, ASpokenDescriptionIsRecordedStoppedAndKeptWhenARecordingAgainFails) {
  make();
  model_->record();
  // Recording does not begin inside record(): the start goes through the queues, so isRecording()
  // is only worth asking after they have run.
  settle();
  ASSERT_TRUE(model_->isRecording());
  EXPECT_FALSE(model_->canSubmit()) << "not while recording";
  speak(12.5, 0.5f);
  model_->stop();
  ASSERT_TRUE(model_->draft().recording);
  // The length comes from the sound that was drained, so it is compared with a tolerance smaller
  // than one pushed tenth. The event carries whole seconds, 13 for this recording.
  EXPECT_NEAR(model_->draft().recording->seconds, 12.5, 0.06);
  EXPECT_EQ(eventsNamed("report_recording_made"), std::vector<std::string>{"report_recording_made seconds=13"});
  // Copied now, so that the check after the failed attempt looks at the first recording's file and
  // not at whatever the model would name by then.
  const auto track = *model_->recordingFile();
  EXPECT_TRUE(std::filesystem::exists(track));
  EXPECT_TRUE(std::filesystem::exists(track.parent_path() / "details.json"));

  // Recording again with a microphone that cannot open: the description recorded before stays.
  engine_->microphone->result = std::unexpected(SourceFailure{-1});
  model_->record();
  settle();
  // The failure shows in the recorder's state alone. The draft keeps its recording, so the earlier
  // description can still be sent.
  EXPECT_EQ(model_->recorder(), Model::Recorder(Model::RecorderFailed{}));
  ASSERT_TRUE(model_->draft().recording);
  EXPECT_TRUE(std::filesystem::exists(track));
  EXPECT_EQ(eventsNamed("error_shown"), std::vector<std::string>{"error_shown code=report.microphone_failed"});
}

TEST_F(ReportDraftModelTest, ADescriptionOfDigitalSilenceIsNotSubmitted) {
  make();
  model_->record();
  settle();
  // Zero amplitude makes every sample exactly 0, so there are two seconds of recording with no
  // sound in them. Submitting then leaves the draft in editing and writes no description file, and
  // the user can record again.
  speak(2, 0.0f);
  model_->stop();
  model_->submit();
  settle();
  EXPECT_TRUE(model_->recordingSilent());
  EXPECT_FALSE(model_->submitted());
  EXPECT_EQ(model_->draft().state, ReportDraft::State::editing);
  EXPECT_FALSE(std::filesystem::exists(store_.descriptionFile(model_->draft().clientID)));
}

TEST_F(ReportDraftModelTest, SubmittingDeclaresWhatCanBeSentWithItsChecksums) {
  make();
  model_->setText("It froze");
  model_->addImage(base::bytesOf("png-a"), "a", std::nullopt, ReportImageSource::dropped);
  model_->addImage(base::bytesOf("jpeg-b"), "b", std::nullopt, ReportImageSource::dropped);
  // One picture is deleted behind the model's back; the diagnostics are one byte too large.
  std::filesystem::remove(*model_->imageFile(model_->draft().images[0]));
  // Set after make() but before submit(), which is when the text is asked for.
  diagnostics_ = std::string(5'000'001, 'x');
  events_.clear();
  service_->created = {std::unexpected(ServiceError(ServiceUnreachable{}))};
  model_->submit();
  // submit() only queues the sending, so there is no phase until settle() has run.
  EXPECT_EQ(model_->phase(), std::nullopt);
  settle();
  const auto& draft = model_->draft();
  // Of two pictures and the diagnostics, only the second picture can be sent. The draft still
  // lists both pictures, which is why the lookup below uses images[1] and the event says images=2.
  ASSERT_EQ(draft.attachments.size(), 1u);
  EXPECT_EQ(draft.attachments[0].localID, draft.images[1].id.text());
  EXPECT_EQ(draft.attachments[0].md5, ReportChecksum::md5(base::bytesOf("jpeg-b")));
  EXPECT_EQ(draft.state, ReportDraft::State::submitted);
  EXPECT_EQ(draft.transcript, ReportDraft::TranscriptState::notWanted);
  // The build arrives as the text "417" in AppInfo and is kept in the draft as a number.
  EXPECT_EQ(draft.build, 417);
  EXPECT_EQ(draft.accountID, accountID);
  EXPECT_FALSE(std::filesystem::exists(store_.diagnosticsFile(draft.clientID)));
  EXPECT_EQ(
      events_,
      (std::vector<std::string>{"report_submitted hasRecording=false hasText=true images=2 transcript=not_wanted"}));
  EXPECT_EQ(model_->phase(), std::optional<ReportSender::Phase>(ReportSender::WaitingForNetwork{}));
  // The draft holds two pictures, far from ten. It answers limit because a submitted draft takes
  // no more.
  EXPECT_EQ(model_->addImage(base::bytesOf("png"), "c", std::nullopt, ReportImageSource::dropped),
            Model::ImageResult::limit);

  // Exactly five million bytes are attached.
  make();
  // The earlier draft is submitted, so this text goes into a new one. Text is not an attachment,
  // which leaves the diagnostics as the only entry expected.
  model_->setText("again");
  diagnostics_ = std::string(5'000'000, 'x');
  model_->submit();
  settle();
  ASSERT_EQ(model_->draft().attachments.size(), 1u);
  EXPECT_EQ(model_->draft().attachments[0].kind, ReportAttachmentKind::diagnostics);
}

TEST_F(ReportDraftModelTest, AFailedPhaseRecordsItsCodeOrTheSendFailure) {
  make();
  model_->setText("x");
  // The service answers with a code the program does not know. The event carries the general
  // report.send_failed, and the unknown code does not reach it.
  service_->created = {std::unexpected(refusedWith(400, "no.such_code"))};
  model_->submit();
  settle();
  EXPECT_EQ(eventsNamed("report_failed"), std::vector<std::string>{"report_failed code=report.send_failed"});
  account_->signedIn.reset();
  make();
  model_->setText("y");
  EXPECT_FALSE(model_->canSubmit()) << "signed out, even with content";
}

// The window draws the sender's phases and the account from this model: their changes are
// announced here, and a delivered draft learns the report the service made of it (so "Show in My
// Reports" opens that report).
TEST_F(ReportDraftModelTest, ADeliveredDraftKnowsItsReportAndTheSendersAndAccountsChangesAreAnnounced) {
  // Set before make(), so that the notifier is there when the model is built over the account. It
  // announces through main_, so observers hear of a change only when the queue is drained.
  account_->changes = std::make_unique<base::ChangeNotifier>(main_);
  make();
  model_->setText("It froze");
  // Runs whatever building the model and editing the text have queued, so that it is not counted
  // by the observer added next.
  settle();
  int told = 0;
  auto seen = model_->observe([&] { ++told; });
  const auto reportID = base::UUID::random();
  service_->created = {ReportCreated{reportID,
                                     "TM-7",
                                     ReportStatus::received,
                                     {{base::UUID::random(), ReportAttachmentKind::diagnostics, 1, true,
                                       ReportCreated::Upload{"https://storage.example/d", {}}}}}};
  model_->submit();
  settle();
  ASSERT_EQ(model_->phase(), std::optional<ReportSender::Phase>(ReportSender::Received{"TM-7"}));
  ASSERT_TRUE(model_->draft().report);
  EXPECT_EQ(model_->draft().report->id, reportID);
  EXPECT_EQ(model_->draft().report->supportID, "TM-7");
  // The folder is gone, yet the model still holds the draft and its report in memory, so the
  // report can be opened after delivery.
  EXPECT_FALSE(std::filesystem::exists(store_.draftFolder(model_->draft().clientID))) << "delivered whole";

  // Sending has already told the observer of its own changes. Starting again from zero makes the 1
  // below count the account's change alone.
  told = 0;
  account_->signedIn.reset();
  account_->changes->notifyChanged();
  main_.drain();
  EXPECT_EQ(told, 1) << "a change of the account is the model's";
  EXPECT_FALSE(model_->signedIn());
}

}  // namespace composertest
