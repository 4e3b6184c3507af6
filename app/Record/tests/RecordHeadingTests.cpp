/*
 * Checks the heading of an open record on two levels. Some tests call HeadingTexts directly on an
 * OpenRecord built by hand and compare the strings it returns; others add records to the fixture's
 * app, select one through the model, show the view and read widgets found by object name. The
 * fixture shares its app, model and view between the steps of a test, so the order counts: add,
 * select, show, and settle after a change to the model before the widgets are read. Table cases
 * carry a name that every failure message repeats.
 */
#include <QLabel>
#include <QPushButton>

#include "app/Record/CopyLineView.hpp"
#include "app/Record/HeadingTexts.hpp"
#include "app/Record/LinkButton.hpp"
#include "app/Record/RecordHeading.hpp"
#include "app/Record/tests/RecordViewFixture.hpp"
#include "app/Record/tests/RecordViewParts.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Library/LibraryOpenRecord.hpp"

namespace tallowmere::app::testing {
namespace {

// Adds nothing to RecordViewTest; it gives these tests a suite name of their own. Inside this
// namespace RecordHeading therefore means the fixture, and a class of that name in an enclosing
// namespace has to be qualified.
class RecordHeading : public RecordViewTest {};

TEST_F(RecordHeading, TheCopyLineSaysWhereTheMarkdownCopyIsAndOffersItOnlyOnceWritten) {
  struct Case {
    const char* name;
    CopyLine line;
    const char* words;
    bool link;
  };
  const Case cases[] = {
      {"written", CopyLine{CopyLine::Written{"Meeting notes"}}, "Markdown copy written to Meeting notes", true},
      {"waiting", CopyLine{CopyLine::Waiting{}}, "The Markdown copy is written once the transcript is ready.", false},
      {"waiting for gaps", CopyLine{CopyLine::WaitingForGaps{}}, "The Markdown copy waits until every voice is named.",
       false},
      {"unreachable", CopyLine{CopyLine::Unreachable{}}, "The copies folder cannot be reached.", false},
      {"moved", CopyLine{CopyLine::Moved{}}, "The Markdown copy was moved.", false},
  };
  // One view takes all the cases in turn. The written case comes first and shows the link, so the
  // waiting case after it passes only if showLine also hides the link again.
  CopyLineView line(english(), Appearance{});
  for (const auto& c : cases) {
    line.showLine(c.line);
    EXPECT_FALSE(line.isHidden()) << c.name;
    EXPECT_EQ(partsOf(line).wordsLabel().text().toStdString(), c.words) << c.name;
    // isHidden reads the link's own flag, whereas isVisible would also depend on whether its
    // parents are on screen.
    EXPECT_EQ(!line.link().isHidden(), c.link) << c.name;
  }
  // Comes after cases that left the line shown, so hiding it is a real change and not the state a
  // new widget starts in.
  line.showLine(std::nullopt);
  EXPECT_TRUE(line.isHidden()) << "nothing to tell: no line";
}

TEST_F(RecordHeading, RetryAsksForTheFailedTranscriptionAgain) {
  addRecord(1, "Weekly sync", {}, 300, RecordRow::State::failed);
  model->openRecord().select(recordID(1));
  show();
  auto* retry = view->findChild<QPushButton*>("library.state.retry");
  // findChild returns null when no child has that name and type; the ASSERT ends the test before
  // the pointer is used.
  ASSERT_NE(retry, nullptr);
  ASSERT_TRUE(retry->isEnabled());
  retry->click();
  // The size has to be asserted before the first entry is read, and a size of one also proves that
  // a single click asks once.
  ASSERT_EQ(app->retried.size(), 1u);
  EXPECT_EQ(app->retried[0].first, recordID(1));
  EXPECT_EQ(app->retried[0].second, RetrySource::errorButton);
}

// A transcription whose part the person's own service refused: the heading says that it was
// refused, and how much of the recording has no transcript (a stretch under a second never
// "0 sec", nor a missing recording), and Retry asks again.
TEST_F(RecordHeading, ARefusedPartIsToldAsRefusedWithTheStretchItLeftAndRetryAsksAgain) {
  // The words follow from gapEnd - gapStart: 90 - 89.7 leaves 0.3 seconds, told as "Under a
  // second", while 60 - 30 leaves 30, told as "30 sec".
  struct Case {
    const char* name;
    double gapStart;
    double gapEnd;
    const char* words;
  } cases[] = {
      {"the last fraction of a second refused", 89.7, 90,
       "Transcription failed: your service refused it. Under a second of the recording has no transcript."},
      {"a part of 30 seconds refused", 30, 60,
       "Transcription failed: your service refused it. 30 sec of the recording has no transcript."},
  };
  app->ownService = true;
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets a record of its own, numbered from 1. Earlier records and retries stay in the
    // app, which is why the checks below look at the last entry and expect n retries in all.
    ++n;
    addRecord(n, "0 sec", meeting(), 90, RecordRow::State::failed);
    // Set before the publish and the select, so that the gap is already in the transcript when the
    // record is opened.
    app->transcripts[folder(n)].gaps = {fixtures::gap(c.gapStart, c.gapEnd, RecordingSource::file)};
    auto snapshot = app->snapshot;
    // Changes a copy and hands it over through publish, as any other change to the library would
    // arrive. back() relies on addRecord having put the new record last.
    snapshot.records.back().failureCode = "engine.service_refused";
    app->publish(snapshot);
    model->openRecord().select(recordID(n));
    auto& shown = show();
    auto* facts = shown.findChild<QLabel*>("library.meta");
    ASSERT_NE(facts, nullptr) << c.name;
    const auto spoken = facts->accessibleName().toStdString();
    // Searches for the sentence instead of comparing the whole name, because the same line also
    // carries the other facts, such as the length.
    EXPECT_NE(spoken.find(c.words), std::string::npos) << c.name << ": " << spoken;
    EXPECT_EQ(spoken.find("is missing"), std::string::npos) << c.name << ": " << spoken;
    EXPECT_NE(facts->text().toStdString().find(c.words), std::string::npos) << c.name << ": the line shown";
    // Above the lines that remain, the notice says the same and what can be done: the recording
    // itself finished.
    auto* title = shown.findChild<QLabel*>("library.state");
    auto* detail = shown.findChild<QLabel*>("library.state.detail");
    ASSERT_TRUE(title && detail) << c.name;
    EXPECT_EQ(title->text().toStdString(), "Your service refused the transcription.") << c.name;
    EXPECT_EQ(detail->text().toStdString(), "The recording is safe. You can try again.") << c.name;
    // The number keeps the pictures apart: record-part-refused-1 and record-part-refused-2.
    writeScreenshot(Helpers::settledPicture(shown), std::string("record-part-refused-") + std::to_string(n));

    auto* retry = shown.findChild<QPushButton*>("library.state.retry");
    ASSERT_NE(retry, nullptr) << c.name;
    // isVisibleTo leaves aside whether the view itself is on screen and asks only that nothing
    // between it and the button is hidden.
    ASSERT_TRUE(retry->isVisibleTo(&shown) && retry->isEnabled()) << c.name;
    retry->click();
    ASSERT_EQ(app->retried.size(), static_cast<std::size_t>(n)) << c.name;
    EXPECT_EQ(app->retried.back().first, recordID(n)) << c.name;
  }
}

// A record of 65 seconds, with what each case gives it.
OpenRecord openRecord(const std::function<void(OpenRecord&)>& change = {}) {
  OpenRecord open;
  open.length = 65;
  open.startedAt = *Timestamp::fromText("2026-03-04T09:05:00.000+01:00");
  if (change) change(open);
  return open;
}

// The index also serves as the start time, so turns made with rising indexes lie in rising time
// too.
DisplayLine turnLine(std::int64_t index) {
  DisplayLine::Turn turn;
  turn.start = double(index);
  turn.speaker = SpeakerLabel{SpeakerLabel::Unnamed{2}};
  return DisplayLine{index, turn};
}

TEST_F(RecordHeading, TheFactsLeadWithTheLengthAndTheVideosKeptThenTheMergePeopleTurnsAndState) {
  // Taken from the same formatter the heading is expected to agree with, so the cases test what is
  // put together and not how 65 seconds are written.
  const std::string length = DisplayFormats::shortLength(65, english().locale());
  using State = LibraryRowState;
  // Apart from the name and the input, the fields mirror the result: lead is the length with any
  // videos kept, parts are compared in order, and state stays empty when the record's state adds
  // no words.
  struct Case {
    const char* name;
    OpenRecord open;
    std::string lead;
    std::vector<std::string> parts;
    std::optional<std::string> state;
    bool needsYou;
  };
  const Case cases[] = {
      {"no video", openRecord(), length, {}, std::nullopt, false},
      {"a removed screen video and a kept camera video",
       openRecord([](OpenRecord& o) {
         o.screen = RecordingDetails::Screen{};
         // The screen video's details are still present; the removal time alone takes it out of
         // the lead, which names just the camera.
         o.screen->removedAt = *Timestamp::fromText("2026-03-05T09:00:00.000+01:00");
         o.camera = RecordingDetails::Camera{};
       }),
       length + " with camera",
       {},
       std::nullopt,
       false},
      {"both videos kept",
       openRecord([](OpenRecord& o) {
         o.screen = RecordingDetails::Screen{};
         o.camera = RecordingDetails::Camera{};
       }),
       length + " with screen and camera",
       {},
       std::nullopt,
       false},
      {"an imported file, whatever its video: the file it came from",
       openRecord([](OpenRecord& o) {
         o.source = RecordingDetails::Origin::file;
         o.file = RecordingDetails::ImportedFile{"standup.m4a", "m4a", 48'000, 1'000, {}};
         // Set to show that the origin wins: with a camera video present, the lead of an imported
         // file is still the bare length.
         o.camera = RecordingDetails::Camera{};
       }),
       length,
       {"Imported from “standup.m4a”"},
       std::nullopt,
       false},
      {"an imported file whose name was not kept",
       openRecord([](OpenRecord& o) { o.source = RecordingDetails::Origin::file; }),
       length,
       {},
       std::nullopt,
       false},
      {"merged from three, two people, pauses and images not counted as turns",
       openRecord([](OpenRecord& o) {
         o.mergedFrom = 3;
         o.people = 2;
         // Three lines, of which the first and the last are turns and the middle one is a silence,
         // so the count told is 2.
         o.body.value =
             OpenRecord::Body::Lines{{turnLine(0), DisplayLine{1, DisplayLine::Silence{1, 30}}, turnLine(2)}};
       }),
       length,
       {"3 parts", "2 people", "2 turns"},
       std::nullopt,
       false},
      {"only a silence: no turns part",
       openRecord([](OpenRecord& o) {
         // With no turn among the lines the part is left out altogether; "0 turns" would fail the
         // case.
         o.body.value = OpenRecord::Body::Lines{{DisplayLine{0, DisplayLine::Silence{0, 30}}}};
       }),
       length,
       {},
       std::nullopt,
       false},
      {"a failure's words need the person",
       openRecord([](OpenRecord& o) { o.state.value = State::Failed{}; }),
       length,
       {},
       LibraryWords::state(english(), State{State::Failed{}}, 0),
       true},
      {"voices to name: no state word, the link tells",
       openRecord([](OpenRecord& o) { o.state.value = State::VoicesToName{2}; }),
       length,
       {},
       std::nullopt,
       false},
  };
  for (const auto& c : cases) {
    const auto facts = HeadingTexts::facts(english(), c.open);
    EXPECT_EQ(facts.lead, c.lead) << c.name;
    EXPECT_EQ(facts.parts, c.parts) << c.name;
    EXPECT_EQ(facts.state, c.state) << c.name;
    EXPECT_EQ(facts.stateNeedsYou, c.needsYou) << c.name;
  }
  // The failure case takes its expected words from LibraryWords::state itself. If that returned
  // nothing, both sides would be empty and still match, so the words are required to exist here.
  ASSERT_TRUE(LibraryWords::state(english(), State{State::Failed{}}, 0)) << "a failure has words";
}

TEST_F(RecordHeading, TheDetailsTellWhenTheRecordWasMadeMergedFromWhatAndWithWhom) {
  const auto open = openRecord();
  const std::string start = DisplayFormats::recordingStart(open.startedAt, english().locale());
  // me keeps its default name on purpose: in the list below it has to come out as "Me", while the
  // other two appear under the names they are given.
  RecordPerson me, ada, bo;
  ada.name = "Ada";
  bo.name = "Bo";
  struct Case {
    const char* name;
    OpenRecord open;
    std::vector<RecordPerson> people;
    std::optional<std::string> from;
    std::string details;
  };
  const Case cases[] = {
      {"the start alone", open, {}, std::nullopt, start},
      {"merged",
       openRecord([](OpenRecord& o) { o.mergedFrom = 3; }),
       {},
       std::nullopt,
       start + " · Merged from 3 recordings"},
      {"the person's own name empty reads as me, the names joined as the locale lists them",
       open,
       {me, ada, bo},
       std::nullopt,
       start + " · Me, Ada, and Bo"},
      {"received from somebody, then the people", open, {ada}, "Cy", start + " · Recorded by Cy · Ada"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HeadingTexts::details(english(), c.open, c.people, c.from), c.details) << c.name;
}

TEST_F(RecordHeading, TheVoicesToNameLinkCountsTheModelsVoicesOrTheStatesWhenTheModelCountsNone) {
  using State = LibraryRowState;
  const auto waiting = openRecord([](OpenRecord& o) { o.state.value = State::VoicesToName{2}; });
  struct Case {
    const char* name;
    OpenRecord open;
    NamingCounts counts;
    std::optional<std::string> words;
  };
  // The state decides whether there is a link, the counts only what it says. With the state at 2
  // voices, counts of {1, 1} win and give "1 voice to name · 1 name to keep"; {0, 0} falls back to
  // the state's 2. A record in its default state has no link even with a count of 3.
  const Case cases[] = {
      {"the model's counts", waiting, {1, 1}, "1 voice to name · 1 name to keep"},
      {"the model counts nothing: the state's count", waiting, {0, 0}, "2 voices to name"},
      {"nothing to name: no link", openRecord(), {3, 0}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(HeadingTexts::voicesToName(english(), c.open, c.counts), c.words) << c.name;
}

TEST_F(RecordHeading, OnlyAFailureOrAFinishedExportIsToldAndTheExportIsShownInItsFolder) {
  addRecord(1, "Weekly sync", meeting());
  model->openRecord().select(recordID(1));
  show();
  auto& heading = view->heading();
  std::vector<std::filesystem::path> revealed;
  // Replaces what the view does to reveal a file, so the test collects the paths asked for instead
  // of opening a folder.
  view->reveal = [&](const std::filesystem::path& file) { revealed.push_back(file); };
  struct Case {
    const char* name;
    std::optional<LibraryMessage> message;
    std::optional<std::string> failure;
    bool exported;
  };
  // The order matters, as all cases go through one heading: the export has to clear the failed
  // write before it, and the newer store has to clear the export.
  const Case cases[] = {
      {"none", std::nullopt, std::nullopt, false},
      {"a failed delete", LibraryMessage{LibraryMessage::DeleteFailed{"Weekly sync", 13}},
       "The record could not be deleted.", false},
      {"a failed write", LibraryMessage{LibraryMessage::WriteFailed{}}, "The change could not be saved in the library.",
       false},
      {"an export", LibraryMessage{LibraryMessage::Exported{root / "Weekly sync.md"}}, std::nullopt, true},
      {"a newer store: the window's band tells", LibraryMessage{LibraryMessage::NewerVersion{}}, std::nullopt, false},
      {"a rebuilt store: the window's band tells", LibraryMessage{LibraryMessage::Rebuilt{}}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    model->actionMessage.set(c.message);
    // The widgets are read only after pending work has run, since the heading may follow the
    // model's message later than the set itself.
    settle();
    EXPECT_EQ(heading.message().isVisible(), c.failure.has_value()) << c.name;
    // Without a failure the label only has to be invisible; whatever text it still holds is not
    // looked at.
    if (c.failure) {
      EXPECT_EQ(heading.message().text().toStdString(), *c.failure) << c.name;
    }
    EXPECT_EQ(heading.exported().isVisible(), c.exported) << c.name;
  }
  // The last case left no export on show, so one is set again to have a link to click.
  model->actionMessage.set(LibraryMessage{LibraryMessage::Exported{root / "Weekly sync.md"}});
  settle();
  heading.exported().findChild<LinkButton*>("library.exported.show")->click();
  // Comparing the whole list proves that one click reveals one file, and that showing the earlier
  // messages revealed none.
  EXPECT_EQ(revealed, std::vector<std::filesystem::path>{root / "Weekly sync.md"});
}

TEST_F(RecordHeading, TheVoicesToNameLinkOpensTheFirstVoiceToName) {
  addRecord(1, "Weekly sync", meeting(), 300, RecordRow::State::held);
  model->openRecord().select(recordID(1));
  show();
  auto& link = partsOf(view->heading()).voicesLink();
  ASSERT_TRUE(link.isVisible()) << "the record waits for names";
  EXPECT_FALSE(partsOf(view->heading()).imagesLink().isVisible()) << "the record has no images";
  // Pins the pane shown before the click, so that the change checked afterwards can only come
  // after it.
  ASSERT_EQ(model->factsPaneView.get(), FactsPaneView::record);
  link.click();
  settle();
  EXPECT_EQ(model->factsPaneView.get(), FactsPaneView::speakers)
      << "the speakers are shown, the first to name selected";
  writeScreenshot(view->grab().toImage(), "record-view-heading");
}

}  // namespace
}  // namespace tallowmere::app::testing
