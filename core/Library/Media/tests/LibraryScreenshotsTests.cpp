// Screenshots of an attendee list given to the open record: the new names become attendees in
// one undoable step, and the screenshot is kept with the record.
#include <gtest/gtest.h>

#include <mutex>

#include "core/Formats/RecordImages.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/Media/LibraryScreenshot.hpp"
#include "core/Library/Media/tests/LibraryMediaFixture.hpp"
#include "core/Media/TextRecognizer.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::library {
namespace {

using Kind = RecordingDetails::Image::Kind;
using Shown = LibraryScreenshot;

// The lines of text the test gives each picture; any other picture cannot be read.
class ScriptedRecognizer final : public TextRecognizer {
 public:
  std::expected<std::vector<std::string>, RecognitionFailure> lines(base::ByteView image) override {
    std::lock_guard guard(lock);
    ++calls;
    const auto found = texts.find(base::Bytes(image.begin(), image.end()));
    if (found == texts.end()) return std::unexpected(RecognitionFailure{"unreadable"});
    return found->second;
  }
  int callCount() {
    std::lock_guard guard(lock);
    return calls;
  }
  std::mutex lock;
  std::map<base::Bytes, std::vector<std::string>> texts;
  int calls = 0;
};

class LibraryScreenshotsTest : public LibraryMediaTest {
 protected:
  void SetUp() override {
    LibraryMediaTest::SetUp();
    app->env.media.textRecognizer = recognizer;
    Settings(settingsStore).transcription().setUserName("Ann Lee");
    model->undoActionName = [](LibraryUndoAction action) { return std::string(base::toText(action)); };
  }

  // Gives the picture to the open record and waits until its reading is applied.
  void read(const base::Bytes& bytes, bool keep = true) {
    model->media().readScreenshot(bytes, keep);
    settle();
  }
  void settle() {
    bool ended = false;
    model->media().waitForScreenshot([&] { ended = true; });
    ASSERT_TRUE(testsupport::eventually([&] {
      main.drain();
      return ended;
    })) << "the reading never ended";
    EXPECT_FALSE(model->media().screenshot->is<Shown::Reading>());
  }
  std::vector<std::string> presentNames() const {
    std::vector<std::string> names;
    for (const auto& attendee : details().presentAttendees()) names.push_back(attendee.name);
    return names;
  }
  std::vector<RecordingDetails::Image> attendeeImages() const {
    std::vector<RecordingDetails::Image> found;
    for (const auto& image : details().images)
      if (image.kind == Kind::attendees) found.push_back(image);
    return found;
  }

  std::shared_ptr<ScriptedRecognizer> recognizer = std::make_shared<ScriptedRecognizer>();
};

TEST_F(LibraryScreenshotsTest, OnlyNamesTheRecordDoesNotKnowAreAddedAndTheScreenshotIsKeptAtThePlayersTime) {
  ASSERT_TRUE(model->openRecord().changeDetails(id(1), [](RecordingDetails& d) {
    d.addAttendee("Alan Turing", base::UUID::random(), Timestamp{});
    const auto removed = d.addAttendee("Edsger Dijkstra", base::UUID::random(), Timestamp{});
    (void)d.removeAttendee(removed, Timestamp{});
  }));
  app->fixturePlayer.open(id(1), folder(1), 1200, 754.2, std::nullopt);
  const auto shot = picture("png");
  // Ann Lee is the person herself; Alan Turing is there already (written otherwise); Edsger
  // Dijkstra was removed earlier, so he counts as new.
  recognizer->texts[shot] = {"Grace Hopper", "Ann Lee", "alan  TURING", "Edsger Dijkstra"};
  read(shot);

  EXPECT_EQ(presentNames(), (std::vector<std::string>{"Alan Turing", "Grace Hopper", "Edsger Dijkstra"}));
  EXPECT_EQ(*model->media().screenshot, (Shown{Shown::Added{2, 2}}));
  const auto images = attendeeImages();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].time, std::optional(Seconds(754.2)));
  EXPECT_EQ(images[0].namesRead, 4);
  EXPECT_EQ(images[0].namesAdded, 2);
  EXPECT_EQ(base::files::readFile(folder(1) / "images" / images[0].fileName), shot);
  EXPECT_EQ(logged("images.kept"), 1);
  EXPECT_EQ(logged("attendees.screenshot_read"), 1);
  EXPECT_EQ(std::ranges::count(eventNames(), "attendees_added"), 1);
  EXPECT_FALSE(*model->media().screenshotNotKept);

  // The status line goes back to rest once its time is up.
  fireTimers();
  EXPECT_EQ(*model->media().screenshot, Shown{});
}

TEST_F(LibraryScreenshotsTest, UndoTakesBackTheAttendeesAndTheScreenshotAndRedoBringsBothWithTheirMarks) {
  const auto shot = picture("png", 7);
  recognizer->texts[shot] = {"Grace Hopper", "Alan Turing"};
  read(shot);
  const auto image = attendeeImages().at(0);
  const auto grace = details().presentAttendees().at(0).id;
  // A moment marked for one of them after the reading.
  base::UUID mark;
  ASSERT_TRUE(model->openRecord().changeDetails(
      id(1), [&](RecordingDetails& d) { mark = d.addMark(grace, 30, base::UUID::random(), Timestamp{}); }));
  model->openRecord().select(id(2));  // the undo brings the screenshot's record back first

  model->undoManager().undo();
  EXPECT_EQ(*model->openRecord().selection, id(1));
  EXPECT_TRUE(presentNames().empty());
  EXPECT_TRUE(details().presentMarks().empty());
  EXPECT_TRUE(attendeeImages().empty());
  EXPECT_FALSE(std::filesystem::exists(folder(1) / "images" / image.fileName));
  EXPECT_EQ(*model->media().screenshot, Shown{});

  model->undoManager().redo();
  EXPECT_EQ(presentNames(), (std::vector<std::string>{"Grace Hopper", "Alan Turing"}));
  ASSERT_EQ(details().presentMarks().size(), 1u);
  EXPECT_EQ(details().presentMarks()[0].id, mark);
  ASSERT_EQ(attendeeImages().size(), 1u);
  EXPECT_EQ(attendeeImages()[0], image) << "the same id, file name, time and counts";
  EXPECT_EQ(base::files::readFile(folder(1) / "images" / image.fileName), shot);

  // And back again: the history goes on step by step.
  model->undoManager().undo();
  EXPECT_TRUE(presentNames().empty());
}

TEST_F(LibraryScreenshotsTest, AScreenshotWithoutReadableNamesIsKeptWithCountsOfNothing) {
  const auto shot = picture("jpg");
  read(shot);  // the recognizer knows no text for it
  EXPECT_EQ(*model->media().screenshot, (Shown{Shown::NothingFound{}}));
  EXPECT_TRUE(presentNames().empty());
  ASSERT_EQ(attendeeImages().size(), 1u);
  EXPECT_EQ(attendeeImages()[0].namesRead, 0);
  EXPECT_EQ(attendeeImages()[0].namesAdded, 0);
  EXPECT_EQ(logged("attendees.screenshot_unreadable"), 1);
  EXPECT_FALSE(model->undoManager().canUndo());

  // Names all known already: counted on the image, nothing added, nothing to undo.
  const auto again = picture("png", 9);
  recognizer->texts[again] = {"Ann Lee"};
  read(again);
  EXPECT_EQ(*model->media().screenshot, (Shown{Shown::Added{0, 1}}));
  EXPECT_EQ(attendeeImages().back().namesRead, 1);
  EXPECT_EQ(attendeeImages().back().namesAdded, 0);
  EXPECT_FALSE(model->undoManager().canUndo());
  model->media().undoScreenshot();  // shows 0 added: does nothing
  EXPECT_EQ(attendeeImages().size(), 2u);
}

TEST_F(LibraryScreenshotsTest, OnlyTheLatestScreenshotIsApplied) {
  const auto first = picture("png", 1), second = picture("png", 2);
  recognizer->texts[first] = {"Grace Hopper"};
  recognizer->texts[second] = {"Alan Turing"};
  model->media().readScreenshot(first, false);
  model->media().readScreenshot(second, false);
  settle();
  EXPECT_EQ(recognizer->callCount(), 2) << "waiting waits for every reading begun, the superseded one too";
  EXPECT_EQ(presentNames(), std::vector<std::string>{"Alan Turing"});
  EXPECT_EQ(*model->media().screenshot, (Shown{Shown::Added{1, 0}}));
}

TEST_F(LibraryScreenshotsTest, ARecordThatCannotTakeAScreenshotReadsNothing) {
  // The drop target follows the drag while the record can take one.
  model->media().screenshotDragIsOver(true);
  EXPECT_EQ(*model->media().screenshot, (Shown{Shown::DragOver{}}));
  model->media().screenshotDragIsOver(false);
  EXPECT_EQ(*model->media().screenshot, Shown{});

  model->openRecord().selectRecords({id(1), id(2)});
  EXPECT_FALSE(model->media().acceptsScreenshot());
  model->media().screenshotDragIsOver(true);
  EXPECT_EQ(*model->media().screenshot, Shown{});
  const auto shot = picture("png");
  recognizer->texts[shot] = {"Grace Hopper"};
  model->media().readScreenshot(shot, true);
  main.drain();
  EXPECT_EQ(*model->media().screenshot, Shown{});
  EXPECT_EQ(recognizer->callCount(), 0);
  EXPECT_TRUE(attendeeImages().empty());
}

TEST_F(LibraryScreenshotsTest, NamesAreReadAgainFromAKeptImageWithoutKeepingASecond) {
  const auto shot = picture("png", 3);
  read(shot);  // not readable yet: kept, nothing added
  const auto image = attendeeImages().at(0);
  recognizer->texts[shot] = {"Grace Hopper"};
  model->media().readNames(image.id);
  settle();
  EXPECT_EQ(presentNames(), std::vector<std::string>{"Grace Hopper"});
  ASSERT_EQ(attendeeImages().size(), 1u);
  EXPECT_EQ(attendeeImages()[0].namesRead, 0) << "the image is not counted again";

  model->undoManager().undo();
  EXPECT_TRUE(presentNames().empty());
  EXPECT_EQ(attendeeImages().size(), 1u) << "the undo touches no image it did not keep";
}

}  // namespace
}  // namespace tallowmere::library
