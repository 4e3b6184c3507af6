/*
 * Follows pictures into and out of a recording along two paths: a screenshot of the screen taken
 * on request, and a picture of a participant list that is read for names. Both store an entry in
 * the recording's details and a file in the images folder, so the tests compare entries, files and
 * counts together. Capturing and recognizing wait in the background queue until finishBackground()
 * runs them. Tests use that gap to end the recording, ask a second time or act in between. The
 * answers of the capture and the recognizer are therefore set before the queue runs.
 */
#include <gtest/gtest.h>

#include "base/Files.hpp"
#include "core/Meeting/MeetingParticipantList.hpp"
#include "core/Meeting/MeetingScreenshots.hpp"
#include "core/Meeting/tests/MeetingFixture.hpp"
#include "core/Meeting/tests/MeetingModelProbe.hpp"

namespace meetingtest {
namespace {

using Names = std::vector<std::string>;
using Kind = RecordingDetails::Image::Kind;
using State = MeetingParticipantList::ScreenshotState;

// Extends the common fixture with a look at the images folder on disk and a count of the model's
// notices that a screenshot was kept.
class MeetingScreenshotTest : public MeetingTest {
 public:
  fs::path imagesFolder() const { return root / "record" / "images"; }
  // Counts the entries of the folder. A missing folder counts as none, and it has to be tested
  // first because the directory iterator throws when the path does not exist.
  std::size_t filesKept() const {
    if (!fs::exists(imagesFolder())) return 0;
    return std::size_t(std::distance(fs::directory_iterator(imagesFolder()), fs::directory_iterator()));
  }
  // Not reset by make(), so in a test that loops it adds up over all cases.
  int kept = 0;
  // Hides the make() of the base class. The callback belongs to one model, so it has to be set
  // again on each new one; it captures the fixture, which owns both the counter and the model.
  void make() {
    MeetingTest::make();
    model->screenshots().setScreenshotWasKept([this] { ++kept; });
  }
};

TEST_F(MeetingScreenshotTest, AScreenshotIsKeptWithTheRecordingAtTheTimeItWasAskedFor) {
  capture->screenshot = pngBytes(1920, 1080);
  make();
  // The clock of the recording moves from 42 to 50 while the picture is pending, so the stored
  // time shows whether it was taken at the request or on arrival.
  recording->at = 42;
  model->screenshots().takeScreenshot({7u, {3, 4}});
  EXPECT_TRUE(model->screenshots().isTakingScreenshot());
  recording->at = 50;
  // This request differs from the first, so the list of requests tells which of the two reached
  // the capture.
  model->screenshots().takeScreenshot({});
  finishBackground();
  EXPECT_EQ(capture->requests, (std::vector<ScreenshotRequest>{{7u, {3, 4}}})) << "a second one meanwhile is dropped";
  EXPECT_FALSE(model->screenshots().isTakingScreenshot());

  ASSERT_EQ(model->screenshots().images().size(), 1u);
  const auto image = model->screenshots().images()[0];
  EXPECT_EQ(image.kind, Kind::screenshot);
  EXPECT_EQ(image.time->value, 42);
  EXPECT_EQ(image.fileName, image.id.text() + ".png");
  EXPECT_EQ((std::pair{image.pixelWidth, image.pixelHeight}), (std::pair<std::int64_t, std::int64_t>{1920, 1080}));
  // Falling back to empty bytes turns a file that cannot be read into a failed comparison instead
  // of a dereferenced error.
  EXPECT_EQ(base::files::readFile(*model->screenshots().screenshotURL(image)).value_or(base::Bytes{}),
            *capture->screenshot);
  EXPECT_EQ(recording->details.images, model->details().images);
  EXPECT_EQ(model->screenshots().screenshotsKept(), 1);
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(lastLine("images.kept")->values.at("kind"), marlowgate::JSONValue(std::string("screenshot")));
  EXPECT_EQ(events.back().properties.at("count"), marlowgate::JSONValue(std::int64_t(1)));
  ASSERT_TRUE(model->confirmation());
  EXPECT_EQ(model->confirmation()->kind, Confirmation::Kind(Confirmation::ScreenshotKept{image.id}));
  EXPECT_EQ(model->confirmation()->time, 42);
}

TEST_F(MeetingScreenshotTest, AFailedScreenshotKeepsNothingAndSaysSo) {
  struct Case {
    const char* name;
    std::expected<base::Bytes, ScreenshotFailure> captured;
  };
  // The first two cases fail in the capture itself. In the other two the capture delivers bytes,
  // but they are refused because no usable size can be read from them, as with a width of 0. The
  // person sees the same line for all four.
  const std::vector<Case> cases = {
      {"not permitted", std::unexpected(ScreenshotFailure::notPermitted)},
      {"capture failed", std::unexpected(ScreenshotFailure::failed)},
      {"bytes of no image", base::bytesOf("not a picture at all, only words")},
      {"an image header without a size", pngBytes(0, 10)},
  };
  for (const Case& c : cases) {
    capture->screenshot = c.captured;
    make();
    model->screenshots().takeScreenshot({});
    finishBackground();
    EXPECT_TRUE(recording->details.images.empty()) << c.name;
    EXPECT_EQ(filesKept(), 0u) << c.name;
    EXPECT_EQ(model->screenshots().screenshotsKept(), 0) << c.name;
    EXPECT_FALSE(model->screenshots().isTakingScreenshot()) << c.name;
    ASSERT_TRUE(model->confirmation()) << c.name;
    EXPECT_EQ(model->confirmation()->kind, Confirmation::Kind(Confirmation::ScreenshotFailed{})) << c.name;
    EXPECT_EQ(logCodes().back(), "capture.screenshot_failed") << c.name;
    EXPECT_EQ(events.back().properties.at("code"), marlowgate::JSONValue("capture.screenshot_failed")) << c.name;
    model->undoMark();
    EXPECT_TRUE(model->confirmation()) << c.name << ": a failure has nothing to undo";
  }
  // The counter runs over all four cases, so zero here means that none of them gave notice.
  EXPECT_EQ(kept, 0);
}

// The person finishes the recording while the picture is still being taken: the finished
// record's details no longer take it, so it must not be counted or announced as kept.
TEST_F(MeetingScreenshotTest, AScreenshotArrivingAsTheRecordingEndsIsNotReportedKept) {
  struct Case {
    const char* name;
    std::function<void(MeetingScreenshotTest&)> end;
  };
  // In the second case nothing tells the model, so it can only find out by looking at the
  // recording when the picture arrives. Relying on recordingEnded() alone would keep the picture
  // there.
  const std::vector<Case> cases = {
      {"the model was told the recording ended", [](MeetingScreenshotTest& t) { t.model->recordingEnded(); }},
      {"the recording finished before the model heard of it",
       [](MeetingScreenshotTest& t) { t.recording->ended = true; }},
  };
  for (const Case& c : cases) {
    capture->screenshot = pngBytes(800, 600);
    // The second case sets this flag on the shared recording, so each pass puts it back before
    // building its model.
    recording->ended = false;
    make();
    events.clear();
    model->screenshots().takeScreenshot({});
    // The end has to fall between the request and finishBackground(), while the picture is still
    // pending.
    c.end(*this);
    finishBackground();
    EXPECT_TRUE(recording->details.images.empty()) << c.name;
    EXPECT_EQ(filesKept(), 0u) << c.name;
    EXPECT_EQ(model->screenshots().screenshotsKept(), 0) << c.name;
    EXPECT_EQ(kept, 0) << c.name;
    // No failure is reported either: a picture that comes too late is dropped without an event or
    // a line.
    EXPECT_TRUE(events.empty()) << c.name;
    EXPECT_FALSE(model->confirmation()) << c.name;
    EXPECT_FALSE(model->screenshots().isTakingScreenshot()) << c.name;
  }
}

TEST_F(MeetingScreenshotTest, ARemovedScreenshotComesBackUnderTheSameNameAtTheEndOfTheList) {
  capture->screenshot = pngBytes(10, 10);
  make();
  // Two screenshots are needed to see the order: with just one, a restored image would be first
  // and last at once.
  for (double at : {5.0, 9.0}) {
    recording->at = at;
    model->screenshots().takeScreenshot({});
    finishBackground();
  }
  const auto first = model->screenshots().images()[0];
  // The path is taken before the removal, so the later check shows that the restored file is back
  // at exactly the same place.
  const auto file = *model->screenshots().screenshotURL(first);
  model->screenshots().removeScreenshotByPerson(first.id);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(model->screenshots().images().size(), 1u);
  EXPECT_EQ(model->screenshots().screenshotsKept(), 1);
  EXPECT_EQ(model->confirmation()->kind, Confirmation::Kind(Confirmation::ScreenshotRemoved{first.id}));
  EXPECT_EQ(model->confirmation()->count, 1);
  EXPECT_EQ(events.back().properties.at("kind"), marlowgate::JSONValue("screenshot"));

  model->undoMark();
  EXPECT_TRUE(fs::exists(file));
  ASSERT_EQ(model->screenshots().images().size(), 2u);
  // The whole entry is compared, so the id, time and file name all survive the removal; only the
  // position changes, from 0 to 1.
  EXPECT_EQ(model->screenshots().images()[1], first);
  EXPECT_EQ(model->screenshots().screenshotsKept(), 2);
  EXPECT_EQ(kept, 2) << "a restore is no new screenshot";
}

TEST_F(MeetingScreenshotTest, UndoingAKeptScreenshotRemovesItAndTheCountNeverGoesBelowZero) {
  capture->screenshot = pngBytes(10, 10);
  make();
  model->screenshots().takeScreenshot({});
  finishBackground();
  const auto image = model->screenshots().images()[0];
  // The last action was keeping the screenshot, so undoing it deletes both the entry and the file.
  model->undoMark();
  EXPECT_TRUE(model->screenshots().images().empty());
  // The path is worked out from the image passed in, so it can still be asked for after the entry
  // has left the list.
  EXPECT_FALSE(fs::exists(*model->screenshots().screenshotURL(image)));
  EXPECT_EQ(model->screenshots().screenshotsKept(), 0);
  // The image is already gone, so this removal finds nothing and must not lower the count a second
  // time.
  model->screenshots().removeScreenshotByPerson(image.id);
  EXPECT_EQ(model->screenshots().screenshotsKept(), 0);
}

TEST_F(MeetingScreenshotTest, AScreenshotFileNameThatIsNoPlainNameIsNeverUsedAsAPath) {
  // Images live in root/record/images, so the first name below would lead from there to this very
  // file. Since it exists, a removal that followed the name would show.
  fs::create_directories(root / "secret");
  ASSERT_TRUE(base::files::writeAtomically(root / "secret" / "keep.png", pngBytes(2, 2)));
  RecordingDetails::Image outside;
  outside.id = base::UUID::random();
  outside.kind = Kind::screenshot;
  // The others are the parent folder, an empty name, a name with a folder in it and a name with a
  // line break. Each gives no URL, and the removal then leaves both the file and the entry as they
  // are.
  for (const char* name : {"../../secret/keep.png", "..", "", "a/b.png", "x\n.png"}) {
    outside.fileName = name;
    recording->details.images = {outside};
    make();
    EXPECT_FALSE(model->screenshots().screenshotURL(outside)) << name;
    model->screenshots().removeScreenshotByPerson(outside.id);
    EXPECT_TRUE(fs::exists(root / "secret" / "keep.png")) << name;
    EXPECT_EQ(recording->details.images.size(), 1u) << name << ": an unreadable file stays listed";
  }
}

TEST_F(MeetingScreenshotTest, NamesReadFromAParticipantListBecomeNewAttendees) {
  settingsStore->setString("Pat Kim", "userName");
  attendee("Bob");
  // Of these seven lines the heading and "Mute all" are no names, and "Pat Kim (me)" is the
  // person. "Ann Lee (Host)" loses its addition, and "ann  lee" repeats it. That leaves three
  // names read, Ann Lee, Bob and Cleo, of which two are added because Bob is present already.
  recognizer->answer = std::vector<std::string>{"Participants (5)", "Pat Kim (me)", "Ann Lee (Host)", "bob", "Cleo",
                                                "ann  lee",         "Mute all"};
  make();
  model->participantList().readScreenshot(pngBytes(300, 200));
  EXPECT_EQ(model->participantList().screenshot(), State(MeetingParticipantList::Reading{}));
  // The image is stored by the call itself, while the names wait for the background, so a read
  // that fails later still has its picture.
  ASSERT_EQ(recording->details.images.size(), 1u) << "kept before anything is read";
  finishBackground();

  EXPECT_EQ(rowNames(), (Names{"Ann Lee", "Bob", "Cleo"}));
  EXPECT_EQ(model->participantList().screenshot(), State(MeetingParticipantList::Added{2}));
  EXPECT_EQ(probeOf(*model).newFromScreenshot().size(), 2u);
  const auto& image = recording->details.images[0];
  EXPECT_EQ(image.kind, Kind::attendees);
  EXPECT_EQ(image.namesRead, 3);
  EXPECT_EQ(image.namesAdded, 2);
  EXPECT_EQ(recording->details.screenshotsRead, 1);
  EXPECT_EQ(recording->details.attendeesFromScreenshots, 2);
  const auto* read = lastLine("attendees.screenshot_read");
  EXPECT_EQ(read->values.at("found"), marlowgate::JSONValue(std::int64_t(3)));
  EXPECT_EQ(read->values.at("added"), marlowgate::JSONValue(std::int64_t(2)));
  EXPECT_EQ(events.back().properties.at("method"), marlowgate::JSONValue("screenshot"));
  // images() and screenshotsKept() leave out pictures of the kind "attendees", although the
  // details hold one at this point.
  EXPECT_EQ(model->screenshots().screenshotsKept(), 0) << "a participant list is no screenshot of the screen";
  EXPECT_TRUE(model->screenshots().images().empty());
}

TEST_F(MeetingScreenshotTest, AReadEndsWithNothingNewOrFailedAndLeavesTheCountsAsTheyWere) {
  attendee("Ann");
  struct Case {
    const char* name;
    std::expected<std::vector<std::string>, RecognitionFailure> lines;
    base::Bytes bytes;
    State state;
    std::int64_t screenshotsRead;
    std::size_t images;
    std::optional<std::string> error;
  };
  // Finding only known names is a successful read and counts as one. Finding no name is a failure
  // even when the recognizer answered, and "12:04" is not taken for a name. The picture is kept in
  // both situations; only bytes that are no image leave no entry.
  const std::vector<Case> cases = {
      {"every name present already", std::vector<std::string>{"ANN"}, pngBytes(9, 9),
       State(MeetingParticipantList::NothingNew{}), 1, 1, std::nullopt},
      {"no name line", std::vector<std::string>{"Participants", "12:04"}, pngBytes(9, 9),
       State(MeetingParticipantList::ReadFailed{}), 0, 1, "attendees.screenshot_unreadable"},
      {"the recognizer failed", std::unexpected(RecognitionFailure{"unavailable"}), pngBytes(9, 9),
       State(MeetingParticipantList::ReadFailed{}), 0, 1, "attendees.screenshot_unreadable"},
      {"bytes of no image are not kept", std::vector<std::string>{}, base::bytesOf("GIF8"),
       State(MeetingParticipantList::ReadFailed{}), 0, 0, "attendees.screenshot_unreadable"},
  };
  for (const Case& c : cases) {
    // The recording carries over from case to case, so the entries and the count are put back
    // while Ann stays.
    recording->details.images.clear();
    recording->details.screenshotsRead = 0;
    recognizer->answer = c.lines;
    make();
    events.clear();
    model->participantList().readScreenshot(c.bytes);
    finishBackground();
    EXPECT_EQ(model->participantList().screenshot(), c.state) << c.name;
    EXPECT_EQ(recording->details.screenshotsRead, c.screenshotsRead) << c.name;
    EXPECT_EQ(recording->details.attendeesFromScreenshots, 0) << c.name;
    EXPECT_EQ(recording->details.images.size(), c.images) << c.name;
    EXPECT_TRUE(probeOf(*model).newFromScreenshot().empty()) << c.name;
    // This is false even for the last case, where nothing was kept: bytes that are no image are
    // reported as a failed read and not through this flag.
    EXPECT_FALSE(model->participantList().screenshotNotKept()) << c.name;
    if (c.images == 1) {
      EXPECT_EQ(recording->details.images[0].namesAdded, 0) << c.name;
    }
    if (c.error) {
      EXPECT_EQ(logCodes().back(), *c.error) << c.name;
      EXPECT_EQ(events.back().properties.at("code"), marlowgate::JSONValue(*c.error)) << c.name;
    } else {
      // A read that brings nothing new is neither an addition nor an error, so it sends no event.
      EXPECT_TRUE(events.empty()) << c.name;
    }
  }
}

TEST_F(MeetingScreenshotTest, AParticipantListThatCannotBeWrittenIsStillRead) {
  recognizer->answer = std::vector<std::string>{"Ann"};
  make();
  // A file where the images folder should be.
  ASSERT_TRUE(base::files::writeAtomically(imagesFolder(), base::bytesOf("x")));
  model->participantList().readScreenshot(pngBytes(9, 9));
  // Already known before the background runs, since the image is written first. The failure is
  // noted and the read goes on.
  EXPECT_TRUE(model->participantList().screenshotNotKept());
  EXPECT_EQ(logCodes().back(), "details.screenshot_write_failed");
  finishBackground();
  EXPECT_EQ(rowNames(), Names{"Ann"});
  EXPECT_TRUE(recording->details.images.empty());
  EXPECT_EQ(recording->details.screenshotsRead, 1);
}

TEST_F(MeetingScreenshotTest, ASecondReadDropsTheFirstReadsResult) {
  make();
  recognizer->answer = std::vector<std::string>{"Ann"};
  model->participantList().readScreenshot(pngBytes(9, 9));
  // Takes the first read out of the queue so that it can be run after the second one, which is the
  // order in which a late result could overwrite a newer one.
  auto firstRead = std::move(background.front());
  background.pop_front();
  recognizer->answer = std::vector<std::string>{"Bob"};
  model->participantList().readScreenshot(pngBytes(9, 9));
  finishBackground();
  // Runs the held read by hand; draining the main queue then lets the model handle whatever it
  // sent back.
  firstRead();
  main.drain();
  EXPECT_EQ(rowNames(), Names{"Bob"});
  // Both pictures stay in the recording. The first shows no names read because its result was
  // dropped, and the one remembered as kept is that of the second read.
  ASSERT_EQ(recording->details.images.size(), 2u);
  EXPECT_EQ(recording->details.images[0].namesRead, 0);
  EXPECT_EQ(recording->details.images[1].namesRead, 1);
  EXPECT_EQ(probeOf(*model).keptScreenshot(), recording->details.images[1].id);
}

TEST_F(MeetingScreenshotTest, AReadThatEndsAfterTheRecordingChangesNothing) {
  recognizer->answer = std::vector<std::string>{"Ann"};
  make();
  model->participantList().readScreenshot(pngBytes(9, 9));
  model->recordingEnded();
  finishBackground();
  EXPECT_TRUE(rowNames().empty());
  // The result is ignored altogether, so nothing moves the state on from reading.
  EXPECT_EQ(model->participantList().screenshot(), State(MeetingParticipantList::Reading{}));
}

TEST_F(MeetingScreenshotTest, UndoingAReadRemovesItsNewAttendeesAndItsImageButNotTheCounts) {
  struct Case {
    const char* name;
    bool actionBeforeUndo;
    Names rowsAfterUndo;
  };
  // Ann is present already, so the read adds Bob and Cal. Undoing takes away the attendees that
  // are still tagged as new. Marking Ann in between clears those tags, so in the second case both
  // stay and only the image goes.
  const std::vector<Case> cases = {
      {"right after the read", false, {"Ann"}},
      {"after another action cleared the new tags", true, {"Ann", "Bob", "Cal"}},
  };
  for (const Case& c : cases) {
    // Starting from empty details removes the attendees and counts of the previous case, which
    // would otherwise turn the second read into one that adds nobody.
    recording->details = RecordingDetails{};
    const auto ann = attendee("Ann");
    recognizer->answer = std::vector<std::string>{"Ann", "Bob", "Cal"};
    make();
    model->participantList().readScreenshot(pngBytes(9, 9));
    finishBackground();
    // The path has to be built before undoing, because that clears the remembered image id.
    const auto file = root / "record" / "images" / (probeOf(*model).keptScreenshot()->text() + ".png");
    ASSERT_TRUE(fs::exists(file)) << c.name;
    if (c.actionBeforeUndo) model->mark(ann);
    model->participantList().undoScreenshot();
    Names names = rowNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.rowsAfterUndo) << c.name;
    EXPECT_FALSE(fs::exists(file)) << c.name;
    EXPECT_TRUE(recording->details.images.empty()) << c.name;
    EXPECT_FALSE(probeOf(*model).keptScreenshot()) << c.name;
    EXPECT_EQ(model->participantList().screenshot(), State(MeetingParticipantList::Rest{})) << c.name;
    // The counts record what was read, so they stay at one read and two names even where those
    // attendees are gone again.
    EXPECT_EQ(recording->details.screenshotsRead, 1) << c.name;
    EXPECT_EQ(recording->details.attendeesFromScreenshots, 2) << c.name;
    EXPECT_EQ(lastLine("images.removed")->values.at("kind"), marlowgate::JSONValue(std::string("attendees")));
  }
}

TEST_F(MeetingScreenshotTest, DraggingOverThePanelShowsOnlyOutsideAReadAndWithoutTheKillSwitch) {
  struct Case {
    const char* name;
    std::function<void(MeetingScreenshotTest&)> before;
    bool over;
    State state;
  };
  // Builds the step that brings a case into its starting state. Without finish the read stays in
  // the queue and the panel remains in the reading state. The lines are captured by value because
  // the step runs long after this call has returned.
  auto readWith = [](std::vector<std::string> lines, bool finish) {
    return [lines, finish](MeetingScreenshotTest& t) {
      t.recognizer->answer = lines;
      t.model->participantList().readScreenshot(pngBytes(9, 9));
      if (finish) t.finishBackground();
    };
  };
  // Dragging replaces rest, nothing new and a failed read, but not a running read or an outcome of
  // added names. Each case uses a name of its own: attendees stay in the recording, so using Xia
  // earlier would turn her case from added into nothing new.
  const std::vector<Case> cases = {
      {"at rest", [](MeetingScreenshotTest&) {}, true, State(MeetingParticipantList::DragOver{})},
      {"after nothing new", readWith({"Zed"}, true), true, State(MeetingParticipantList::DragOver{})},
      {"after a failed read", readWith({}, true), true, State(MeetingParticipantList::DragOver{})},
      {"while reading", readWith({"Yan"}, false), true, State(MeetingParticipantList::Reading{})},
      {"while an outcome of added names shows", readWith({"Xia"}, true), true, State(MeetingParticipantList::Added{1})},
      {"leaving", [](MeetingScreenshotTest& t) { t.model->participantList().dragIsOver(true); }, false,
       State(MeetingParticipantList::Rest{})},
      {"leaving while reading", readWith({"Wes"}, false), false, State(MeetingParticipantList::Reading{})},
  };
  // Zed is present from the start, which is why reading that name brings nothing new.
  attendee("Zed");
  for (const Case& c : cases) {
    make();
    // Drops a read that the previous case left unfinished; otherwise the next finishBackground()
    // would run it along with its own.
    background.clear();
    c.before(*this);
    model->participantList().dragIsOver(c.over);
    EXPECT_EQ(model->participantList().screenshot(), c.state) << c.name;
  }

  // Set before make(), so that the model under test is built with the switch on.
  killSwitchMessage = "Reading participant lists is off for now.";
  make();
  EXPECT_EQ(model->participantList().screenshotKillSwitch()->message, *killSwitchMessage);
  model->participantList().dragIsOver(true);
  EXPECT_EQ(model->participantList().screenshot(), State(MeetingParticipantList::Rest{}));
}

}  // namespace
}  // namespace meetingtest
