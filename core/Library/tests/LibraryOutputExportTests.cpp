/*
 * Drives the export of an open record, as one file or as a whole folder, through LibraryOutput and
 * real files in the test's own folder, and checks what reaches the disk, the log, the usage
 * events, the counters and the window's message. A file export answers before its call returns; a
 * folder export works on another thread and gives its outcome on the main queue, which a test must
 * drain to hear it. GatedDiskSpace is the handle on that thread: a test closes it, starts the
 * export, waits for the disk question, checks or changes things while the copy stands still, then
 * opens it. The fixture opens record 1 with its lines shown before each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Capture/SessionClock.hpp"
#include "core/Export/ExportAvailability.hpp"
#include "core/Export/ExportUsageEvents.hpp"
#include "core/Export/tests/ExportFixture.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Library/Media/tests/LibraryMediaFixture.hpp"
#include "core/Library/tests/LibraryProbes.hpp"
#include "core/Library/tests/NamingFixture.hpp"
#include "core/TranscriptOutput/TranscriptPdf.hpp"

namespace tallowmere::library {
namespace {

namespace fs = std::filesystem;
using exportfixtures::FakeExportLibrary;
using exportfixtures::writeFile;
using Outcome = LibraryOutput::FolderExportOutcome;
using Body = OpenRecord::Body;
using State = LibraryRowState;

// Reads in binary, so the bytes compare exactly as written, line ends included. A file that cannot
// be opened gives an empty string and no error, so a missing file shows up as a failed comparison.
std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Names are relative to the folder and sorted, since a directory iterator promises no order.
// Folders are listed as well as files, so one copied image yields both "images" and
// "images/board.png". A folder that does not exist throws.
std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.push_back(fs::relative(entry.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

// Free space that a test can keep the export waiting on: the folder export asks for it on its
// own thread before it copies anything.
class GatedDiskSpace final : public DiskSpace {
 public:
  // Left empty, there is no figure for the volume and the export goes ahead, as the tests
  // expecting Outcome::written show; with 10 it ends as notEnoughSpace. It is set only between
  // exports, while no other thread is asking.
  std::optional<std::int64_t> free;
  // Marks the question as asked before it waits, so that waitUntilAsked can return while the
  // caller is still parked here. The wait lets go of the mutex, which is what allows open() to
  // take it and set the flag; the predicate covers both a gate that is open already and a spurious
  // wake.
  std::optional<std::int64_t> freeBytes(const base::files::Path&) const override {
    std::unique_lock lock(mutex_);
    asked_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    return free;
  }
  // Has to come before the export starts, or the question may be answered with the gate still
  // open. There is nobody to wake, as closing cannot end a wait.
  void close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  // The flag changes under the mutex, so a waiter cannot look at it, miss the change and then
  // sleep through the notification.
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Gives false after 60 seconds, so an export that does not ask ends in a failed assertion and
  // not in a hang. asked_ is not set back, so the answer covers the object's whole life; the
  // fixture makes a new one for each test.
  bool waitUntilAsked() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return asked_; });
  }

 private:
  // Mutable, because freeBytes is const and yet must lock, wait and note that it was asked.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable bool asked_ = false;
  // Open at first, so a test that does not close the gate runs straight through.
  bool open_ = true;
};

// The naming fixture's record "Weekly" (details and named transcript on disk) opened, with a
// record store to export through, a kept log and free space as a test sets it.
class LibraryRecordExport : public NamingTest {
 protected:
  // The base set-up comes first, since the rest works on the app, model and folders made there.
  // Log, clock, disk and export library are in place before record 1 is selected, and the last
  // assertion stops a test early if the record does not show its lines.
  void SetUp() override {
    NamingTest::SetUp();
    app->env.log = std::make_shared<marlowgate::Log>(
        marlowgate::FixedText("app.tallowmere"), nullptr, [] { return Timestamp{}; },
        [this](const marlowgate::LogLine& line) {
          // Takes the lock because a line may arrive from the export's thread while the test reads
          // the list.
          std::lock_guard lock(logLock);
          logLines.push_back(line);
        },
        std::make_shared<QuietSystemLog>());
    app->env.clock = std::make_shared<SystemClock>(clock);
    app->env.files.disk = disk;
    app->exports = exportLibrary;
    out = root / "Exports";
    model->openRecord().select(recordID(1), OpenSource::list);
    ASSERT_TRUE(model->open() && model->open()->body.as<Body::Lines>());
  }

  // Stands still at one moment: no test here advances it, and the "seconds" of a completed export
  // are expected to be 0.
  std::shared_ptr<base::ManualClock> clock =
      std::make_shared<base::ManualClock>(std::chrono::system_clock::time_point{std::chrono::seconds(1'772'700'000)});
  // Declared in the order of need: members are built from top to bottom, ownWrites takes
  // storeClock, transcripts takes all three, and exportLibrary takes transcripts. Moving one above
  // what it is built from would hand over an object that is not made yet.
  base::ManualClock storeClock;
  OwnWrites ownWrites{storeClock};
  base::FileLocks locks;
  TranscriptStore transcripts{ownWrites, storeClock, locks};
  std::shared_ptr<FakeExportLibrary> exportLibrary = std::make_shared<FakeExportLibrary>(transcripts);
  std::shared_ptr<GatedDiskSpace> disk = std::make_shared<GatedDiskSpace>();
  // Guards logLines and is not recursive: code that holds it must not call codes() or lineOf(),
  // nor anything that logs.
  std::mutex logLock;
  std::vector<marlowgate::LogLine> logLines;
  fs::path out;  // beside the recordings, in the test's own folder

  // Copies the codes out under the lock in the order they were logged, so an expectation covers
  // the whole sequence of a run, not just that a code turned up.
  std::vector<std::string> codes() {
    std::lock_guard lock(logLock);
    std::vector<std::string> all;
    for (const auto& line : logLines) all.push_back(line.code);
    return all;
  }
  // Finds the first line with the code, so after two exports it speaks of the earlier one. A code
  // that was not logged fails the test.
  marlowgate::LogLine lineOf(const std::string& code) {
    std::lock_guard lock(logLock);
    for (const auto& line : logLines)
      if (line.code == code) return line;
    ADD_FAILURE() << "no line " << code;
    return {};
  }
  // Starts a folder export and waits on the main queue for its outcome, as long as a busy machine needs.
  Outcome exportFolder(ExportFormat format, const fs::path& to, std::function<void()> whileRunning = {}) {
    // Empty until the callback runs, which tells "not ended yet" apart from each Outcome, failed
    // included.
    std::optional<Outcome> outcome;
    model->output().exportFolder(format, TranscriptPdf::a4, to, [&](Outcome o) { outcome = o; });
    // Runs after the export has been started and before the queue is first drained, so an outcome
    // posted there cannot arrive while the caller's checks go on.
    if (whileRunning) whileRunning();
    // Real time, not the fixture's manual clock: that one stands still and would not reach the
    // limit.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!outcome && std::chrono::steady_clock::now() < giveUp) {
      main.drain();
      // The pause leaves the copying thread time to work; the second look at the outcome saves the
      // pause once the drain has delivered it.
      if (!outcome) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(outcome.has_value()) << "the folder export ended";
    return outcome.value_or(Outcome::failed);
  }
  // The record's screen movie and one dropped image, as a folder export copies them.
  void addRecordingAndImage() {
    // The sizes differ, 100 and 30 bytes, so a total of 130 can only mean that both were counted.
    writeFile(folder(1) / "screen.mp4", 100, 's');
    writeFile(folder(1) / "images" / "board.png", 30, 'i');
    RecordingDetails::Image image;
    // A name-based id comes out the same on each run, so the stored details do not vary.
    image.id = base::UUID::nameBased(base::UUID{}, "board");
    image.kind = RecordingDetails::Image::Kind::dropped;
    image.fileName = "board.png";
    details.images = {image};
    ASSERT_TRUE(DetailsStore::write(details, folder(1), app->env.identifiers.userID));
  }
  // Takes the count from before the step under test, as set-up and selecting may have recorded
  // events of their own.
  std::vector<SeenEvent> eventsSince(std::size_t before) const {
    auto all = events();
    return {all.begin() + std::ptrdiff_t(before), all.end()};
  }
};

TEST_F(LibraryRecordExport, IsAvailableForOneOpenRecordThatShowsATranscriptOrNoSpeech) {
  struct Case {
    const char* shows;
    std::function<void()> arrange;
    ExportAvailability availability;
  };
  // Swaps the body alone and keeps the rest of the open record, so a case's answer can come only
  // from the body. Needs an open record.
  const auto withBody = [this](Body body) {
    OpenRecord record = *model->open();
    record.body = std::move(body);
    model->setOpen(record);
  };
  const std::vector<Case> cases = {
      {"one record showing its lines", [] {}, ExportAvailability::available},
      {"a body of lines without a line", [&] { withBody(Body{Body::Lines{}}); }, ExportAvailability::available},
      {"no speech was found", [&] { withBody(Body{Body::NoSpeech{}}); }, ExportAvailability::available},
      {"still transcribing", [&] { withBody(Body{State::Transcribing{}}); }, ExportAvailability::noTranscript},
      {"failed", [&] { withBody(Body{State::Failed{}}); }, ExportAvailability::noTranscript},
      {"the folder is missing", [&] { withBody(Body{State::Missing{}}); }, ExportAvailability::noTranscript},
      {"two records selected",
       [&] {
         model->openRecord().selectRecords({recordID(1), recordID(2)});
       },
       ExportAvailability::selection},
      {"none open", [&] { model->openRecord().select(std::nullopt); }, ExportAvailability::selection},
  };
  int requested = 0;
  auto heardExportRequested = model->output().exportRequested.listen([&] { ++requested; });
  for (const Case& c : cases) {
    // Opens record 1 afresh for each case; otherwise a changed body or selection would carry over
    // into the next one.
    model->openRecord().select(recordID(1), OpenSource::list);
    c.arrange();
    EXPECT_EQ(model->output().exportAvailability(), c.availability) << c.shows;
    // The difference is compared, not the total: the listener must hear exactly one request for an
    // available record and none otherwise.
    const int before = requested;
    model->output().requestExport();
    EXPECT_EQ(requested - before, c.availability == ExportAvailability::available ? 1 : 0) << c.shows;
  }
}

TEST_F(LibraryRecordExport, RefusesWhileUnavailableWithoutALineOrAnEvent) {
  // Two selected records make the export unavailable, so both calls must end before anything
  // begins: the file export with false, the folder export with Outcome::failed.
  model->openRecord().selectRecords({recordID(1), recordID(2)});
  const auto eventsBefore = events().size();
  EXPECT_FALSE(model->output().exportFile(ExportFormat::markdown, TranscriptPdf::a4, out / "a.md"));
  EXPECT_EQ(exportFolder(ExportFormat::markdown, out / "a"), Outcome::failed);
  EXPECT_TRUE(codes().empty()) << "no export.started";
  EXPECT_EQ(events().size(), eventsBefore);
  EXPECT_EQ(app->exportsFailed, 0);
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(LibraryRecordExport, KeepsItsSettingsAndSuggestsNamesThatStayInTheChosenFolder) {
  struct Stored {
    const char* shows;
    // No value means that the setting is removed, so the default is read and not an empty text.
    std::optional<std::string> text;
    ExportFormat format;
  };
  // Of these texts only the exact "pdf" gives PDF; "PDF" and "docx" fall back to Markdown just as
  // an absent setting does.
  for (const Stored& s : std::vector<Stored>{{"absent", std::nullopt, ExportFormat::markdown},
                                             {"pdf", "pdf", ExportFormat::pdf},
                                             {"capital letters", "PDF", ExportFormat::markdown},
                                             {"anything else", "docx", ExportFormat::markdown}}) {
    if (s.text)
      settingsStore->setString(*s.text, "exportFormat");
    else
      settingsStore->remove("exportFormat");
    EXPECT_EQ(model->output().exportFormat(), s.format) << s.shows;
  }
  model->output().setExportFormat(ExportFormat::pdf);
  EXPECT_EQ(settingsStore->string("exportFormat"), "pdf");
  EXPECT_FALSE(model->output().exportIncludesRecording()) << "absent reads false";
  model->output().setExportIncludesRecording(true);
  EXPECT_TRUE(model->output().exportIncludesRecording());

  struct Named {
    const char* title;
    std::string file;
    std::string folder;
  };
  // The folder name is date, time and title; the file name adds " - transcript" and the extension.
  // An empty title becomes "Recording". In "../../etc/passwd" the slashes turn into spaces and the
  // first dot is dropped, leaving ". .. etc passwd": with no separator in it, the name cannot lead
  // out of the chosen folder.
  const std::vector<Named> names = {
      {"Weekly sync", "2026-03-04 0905 Weekly sync - transcript.pdf", "2026-03-04 0905 Weekly sync"},
      {"", "2026-03-04 0905 Recording - transcript.pdf", "2026-03-04 0905 Recording"},
      {"../../etc/passwd", "2026-03-04 0905 . .. etc passwd - transcript.pdf", "2026-03-04 0905 . .. etc passwd"},
  };
  for (const Named& n : names) {
    OpenRecord record = *model->open();
    record.title = n.title;
    // 09:05 at +01:00 is written as 0905, the time in the timestamp's own offset, not 0805 in UTC.
    record.startedAt = *Timestamp::fromText("2026-03-04T09:05:00.000+01:00");
    model->setOpen(record);
    EXPECT_EQ(model->output().suggestedExportName(ExportFormat::pdf), n.file) << n.title;
    // Cutting four characters takes off ".pdf", so both formats must share the same stem.
    EXPECT_EQ(model->output().suggestedExportName(ExportFormat::markdown), n.file.substr(0, n.file.size() - 4) + ".md")
        << n.title;
    EXPECT_EQ(model->output().suggestedExportFolderName(), n.folder) << n.title;
  }
  // With no record open the answer is no value, which a caller can tell apart from an empty name.
  model->openRecord().select(std::nullopt);
  EXPECT_EQ(model->output().suggestedExportName(ExportFormat::markdown), std::nullopt);
  EXPECT_EQ(model->output().suggestedExportFolderName(), std::nullopt);
}

TEST_F(LibraryRecordExport, RefusesPlacesInsideTheRecordingsOrTheDataFolder) {
  // The data and recordings folders themselves are refused as well as what lies in them.
  // Recordings2 begins with the same letters as Recordings yet is another folder, so comparing
  // paths as plain text prefixes would refuse it by mistake.
  const std::vector<std::pair<fs::path, bool>> places = {
      {root / "data", true},         {root / "data" / "x.md", true},         {root / "Recordings", true},
      {folder(1) / "copy.md", true}, {root / "Recordings2" / "x.md", false}, {out / "x.md", false},
  };
  for (const auto& [place, refused] : places) EXPECT_EQ(model->output().refusesExport(place), refused) << place;
}

TEST_F(LibraryRecordExport, CountsWhatARecordingAddsFromFileSizesAlone) {
  EXPECT_EQ(model->output().exportRecording(), LibraryOutput::ExportRecording{}) << "nothing recorded, nothing added";
  addRecordingAndImage();
  // Takes away only the movie; the image and its entry in the details stay.
  fs::remove(folder(1) / "screen.mp4");
  EXPECT_EQ(model->output().exportRecording(), LibraryOutput::ExportRecording{}) << "an image alone adds nothing";
  writeFile(folder(1) / "screen.mp4", 100, 's');
  // 130 is the movie's 100 bytes plus the image's 30: once there is a movie, the image counts too.
  EXPECT_EQ(model->output().exportRecording(), (LibraryOutput::ExportRecording{{folder(1) / "screen.mp4"}, 1, 130}));

  // Without the window's hold on the folder, the count holds it itself and gives it back.
  model->openRecord().hold.reset();
  // Read after the reset, so the window's own release is not counted. held keeps its entry after a
  // release, which is why both numbers go up by one.
  const auto heldBefore = app->held.size();
  const int releasedBefore = app->releases;
  EXPECT_EQ(model->output().exportRecording().bytes, 130);
  EXPECT_EQ(app->held.size(), heldBefore + 1);
  EXPECT_EQ(app->releases, releasedBefore + 1);
  model->openRecord().select(std::nullopt);
  EXPECT_EQ(model->output().exportRecording(), LibraryOutput::ExportRecording{});
}

TEST_F(LibraryRecordExport, WritesTheTranscriptFileAndReportsIt) {
  fs::create_directories(out);
  const fs::path markdown = out / "Weekly - transcript.md";
  writeFile(markdown, 5, 'o');  // replaced
  ASSERT_TRUE(model->output().exportFile(ExportFormat::markdown, TranscriptPdf::a4, markdown));
  const std::string text = contents(markdown);
  EXPECT_EQ(text.substr(0, text.find('\n')), "# 2025-03-04 0905 Weekly");
  EXPECT_NE(text.find("- **Attendees:** Sam, Ada, Bob\n"), std::string::npos) << text;
  EXPECT_NE(text.find("**[00:00:00] Sam:** Hello.\n\n**[00:00:06] Speaker 2:** Hi.\n"), std::string::npos) << text;

  const fs::path pdf = out / "Weekly - transcript.pdf";
  ASSERT_TRUE(model->output().exportFile(ExportFormat::pdf, TranscriptPdf::letter, pdf));
  EXPECT_EQ(contents(pdf).substr(0, 5), "%PDF-");

  EXPECT_EQ(codes(),
            (std::vector<std::string>{"export.started", "export.completed", "export.started", "export.completed"}));
  // lineOf gives the first match, which is the Markdown export and not the PDF one after it.
  EXPECT_EQ(*lineOf("export.started").values.at("format").string(), "markdown");
  EXPECT_EQ(*lineOf("export.completed").values.at("seconds").integer(), 0);
  // Looks at the last two events only, as earlier steps may have recorded others.
  const auto recorded = events();
  EXPECT_EQ(std::vector<SeenEvent>(recorded.end() - 2, recorded.end()),
            (std::vector<SeenEvent>{seen(SharedEvent{SharedEvent::ExportCompleted{"markdown", false}}),
                                    seen(SharedEvent{SharedEvent::ExportCompleted{"pdf", false}})}));
  EXPECT_EQ(app->exportsCompleted, 2);
  EXPECT_EQ(app->recordingsIncluded, 0);
  // The second export's message has replaced the first one's.
  EXPECT_EQ(*model->actionMessage, (LibraryMessage{LibraryMessage::Exported{pdf}}));
  EXPECT_EQ(listing(out), (std::vector<std::string>{"Weekly - transcript.md", "Weekly - transcript.pdf"}))
      << "nothing is left beside the files";
}

TEST_F(LibraryRecordExport, CopiesTheRecordIntoAFolderOffTheMainThreadAndReportsIt) {
  addRecordingAndImage();
  const fs::path into = out / "2025-03-04 0905 Weekly";
  fs::create_directories(out);
  disk->close();  // the export waits before it copies, so the test sees it running
  const auto eventsBefore = events().size();
  // The gate also proves that the copy runs elsewhere: were free space asked for on this thread,
  // exportFolder would wait for an open() that comes only after it, and the checks below would not
  // be reached.
  const Outcome outcome = exportFolder(ExportFormat::markdown, into, [&] {
    EXPECT_TRUE(probeOf(model->output()).folderExportRunning());
    // Makes sure that the export has got as far as the disk question before the record store is
    // asked whether it is running.
    ASSERT_TRUE(disk->waitUntilAsked());
    EXPECT_TRUE(model->output().exports->isRunning()) << "a video removal waits for the copy";
    disk->open();
  });
  EXPECT_EQ(outcome, Outcome::written);
  EXPECT_FALSE(probeOf(model->output()).folderExportRunning());
  EXPECT_FALSE(model->output().exports->isRunning());
  EXPECT_EQ(listing(into), (std::vector<std::string>{"2025-03-04 0905 Weekly - transcript.md", "images",
                                                     "images/board.png", "screen.mp4"}));
  EXPECT_EQ(contents(into / "screen.mp4"), std::string(100, 's'));
  // 25 characters cover the heading and its line end, so nothing may stand before it or follow it
  // on the line.
  EXPECT_EQ(contents(into / "2025-03-04 0905 Weekly - transcript.md").substr(0, 25), "# 2025-03-04 0905 Weekly\n");
  EXPECT_EQ(codes(), (std::vector<std::string>{"export.started", "export.completed"}));
  // The second value is true here and false for the file exports, as the folder took the recording
  // along.
  EXPECT_EQ(eventsSince(eventsBefore),
            (std::vector<SeenEvent>{seen(SharedEvent{SharedEvent::ExportCompleted{"markdown", true}})}));
  EXPECT_EQ(app->exportsCompleted, 1);
  EXPECT_EQ(app->recordingsIncluded, 1);
  EXPECT_EQ(*model->actionMessage, (LibraryMessage{LibraryMessage::Exported{into}}));
}

TEST_F(LibraryRecordExport, AFolderExportHoldsTheRecordFolderItselfUntilItEndsEvenWhenTheRecordCloses) {
  addRecordingAndImage();
  fs::create_directories(out);
  ASSERT_TRUE(model->openRecord().hold) << "the window holds the open record's folder";
  const auto heldBefore = app->held.size();
  const int releasedBefore = app->releases;
  disk->close();
  const Outcome outcome = exportFolder(ExportFormat::markdown, out / "copy", [&] {
    // Checked before the wait for the disk question, so the hold has to be taken before the
    // exporting call returns. Taken later, the window could close first and leave a moment in
    // which nobody holds the folder.
    EXPECT_EQ(app->held.size(), heldBefore + 1) << "the copy holds the folder itself";
    model->openRecord().select(std::nullopt);
    EXPECT_EQ(app->releases, releasedBefore + 1) << "the window let go of its hold";
    ASSERT_TRUE(disk->waitUntilAsked());
    disk->open();
  });
  EXPECT_EQ(outcome, Outcome::written);
  EXPECT_EQ(app->releases, releasedBefore + 2) << "the copy's own hold is given back at its end";
}

TEST_F(LibraryRecordExport, AFolderExportCancelledWhileItRunsLeavesNothingAndCountsNothing) {
  addRecordingAndImage();
  const fs::path into = out / "Weekly";
  fs::create_directories(out);
  disk->close();
  const auto eventsBefore = events().size();
  const Outcome outcome = exportFolder(ExportFormat::pdf, into, [&] {
    // The order matters: the export is known to be waiting, then it is cancelled, and only then
    // let go on, so it meets the cancellation after it began and before it copied anything.
    ASSERT_TRUE(disk->waitUntilAsked());
    model->output().cancelFolderExport();
    disk->open();
  });
  EXPECT_EQ(outcome, Outcome::cancelled);
  EXPECT_FALSE(probeOf(model->output()).folderExportRunning());
  EXPECT_FALSE(fs::exists(into));
  EXPECT_EQ(listing(out), std::vector<std::string>{}) << "the staged copy went too";
  // A cancelled export is neither a success nor a failure: its start stays in the log, but no
  // completion, event or count follows.
  EXPECT_EQ(codes(), std::vector<std::string>{"export.started"});
  EXPECT_EQ(eventsSince(eventsBefore), std::vector<SeenEvent>{});
  EXPECT_EQ(app->exportsCompleted, 0);
  EXPECT_EQ(app->exportsFailed, 0);
  model->output().cancelFolderExport();  // nothing running: nothing happens
}

TEST_F(LibraryRecordExport, AFailedExportIsLoggedRecordedAndCounted) {
  const std::vector<SeenEvent> failedEvents = {seen(LibraryUsageEvents::errorShown(ErrorCode::exportWriteFailed)),
                                               seen(ExportUsageEvents::exportStopped(WholeExportStop::failed, 0))};
  // An ordinary file stands where a folder would be needed, so no folder can be made below it.
  writeFile(root / "a file", 1);
  struct Case {
    const char* shows;
    std::function<void()> arrange;
    bool folder;
    fs::path to;
    // A bool for exportFile, an Outcome for exportFolder. The folder flag must agree with the kind
    // held here, or std::get throws.
    std::variant<bool, Outcome> result;
  };
  // The cases build on one another in this order: what one takes away stays gone, so the removed
  // transcript also serves the case after it, and taking the record store away comes last.
  const std::vector<Case> cases = {
      {"a file into a folder that cannot be made", [] {}, false, root / "a file" / "x.md", false},
      {"a folder into a folder that cannot be made", [] {}, true, root / "a file" / "x", Outcome::failed},
      {"a folder on a volume with too little space", [&] { disk->free = 10; }, true, out / "full",
       Outcome::notEnoughSpace},
      {"a file of a record whose transcript is gone",
       [&] {
         // Lifts the limit of 10 set by the case before, or a lack of space could hide the missing
         // transcript.
         disk->free.reset();
         fs::remove(folder(1) / "record-transcript.json");
       },
       false, out / "gone.md", false},
      {"a folder of a record whose transcript is gone", [] {}, true, out / "gone", Outcome::failed},
      {"without a record store", [&] { app->exports = nullptr; }, false, out / "none.md", false},
  };
  fs::create_directories(out);
  std::int64_t failures = 0;
  for (const Case& c : cases) {
    c.arrange();
    {
      // In a block of its own, because the lock must be let go before the export logs and before
      // codes() takes it again; otherwise the thread would wait for itself.
      std::lock_guard lock(logLock);
      logLines.clear();
    }
    const auto eventsBefore = events().size();
    if (c.folder)
      EXPECT_EQ(exportFolder(ExportFormat::markdown, c.to), std::get<Outcome>(c.result)) << c.shows;
    else
      EXPECT_EQ(model->output().exportFile(ExportFormat::markdown, TranscriptPdf::a4, c.to), std::get<bool>(c.result))
          << c.shows;
    EXPECT_EQ(codes(), (std::vector<std::string>{"export.started", "export.write_failed"})) << c.shows;
    EXPECT_EQ(lineOf("export.write_failed").level, marlowgate::LogLevel::error) << c.shows;
    // Too little space is logged and recorded just like a failed write; only the Outcome tells the
    // two apart.
    EXPECT_EQ(eventsSince(eventsBefore), failedEvents) << c.shows;
    EXPECT_EQ(app->exportsFailed, ++failures) << c.shows;
    EXPECT_FALSE(fs::exists(c.to)) << c.shows;
  }
  EXPECT_EQ(app->exportsCompleted, 0);
  EXPECT_EQ(listing(out), std::vector<std::string>{}) << "no staged folder is left behind";
}

}  // namespace
}  // namespace tallowmere::library
