/*
 * Pins down what the facts pane shows and does: its tabs, the facts about a record, the blocks
 * about its recording, and the line that tells where the recording's files are. Inputs are built
 * in place and handed to functions that return plain values, mostly from tables of cases;
 * FactsPaneTabs is the object here that remembers something between calls. The small helpers make
 * ids that repeat for the same number and pick the text lines out of a block. Sentences are
 * compared with the shipped English strings, so a change of wording there shows up as a failure
 * here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/Library/FactsPaneTabs.hpp"
#include "core/Library/RecordFacts.hpp"
#include "core/Library/RecordingBlocks.hpp"
#include "core/Library/RecordingPlaceLine.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"

namespace tallowmere {
namespace {

// The same number gives the same id on each call, which lets a test name a voice in its input and
// again in its expected result. The prefix keeps voice 1 and person 1 apart.
base::UUID voice(int n) { return base::UUID::nameBased(base::UUID{}, "voice " + std::to_string(n)); }
base::UUID personID(int n) { return base::UUID::nameBased(base::UUID{}, "person " + std::to_string(n)); }

// The voices keep the order given. That matters to the tests of selection and colour, which depend
// on which voice comes first.
SpeakerLine speaker(std::vector<int> voices, SpeakerLabel label) {
  SpeakerLine line;
  for (int v : voices) line.voiceIDs.push_back(voice(v));
  line.label = std::move(label);
  return line;
}

const L10n::Strings& factsEnglish() { return L10n::shippedEnglish(); }

// ---- tabs

TEST(FactsPaneTabs, ChoosingATabChangesTheStoredViewOnlyBetweenFactsAndImages) {
  // A stored view and a chosen tab, with the view to store, or nullopt when nothing is to change.
  // The views speakers and record both appear as the facts tab, so choosing facts from either
  // stores nothing, while from images it stores record. History has no view of its own and so
  // never sets one.
  struct Case {
    FactsPaneView view;
    FactsPaneTab chosen;
    std::optional<FactsPaneView> set;
    FactsPaneTab shown;  // with the view set
  };
  const std::vector<Case> cases{
      {FactsPaneView::speakers, FactsPaneTab::facts, std::nullopt, FactsPaneTab::facts},
      {FactsPaneView::record, FactsPaneTab::facts, std::nullopt, FactsPaneTab::facts},
      {FactsPaneView::images, FactsPaneTab::facts, FactsPaneView::record, FactsPaneTab::facts},
      {FactsPaneView::speakers, FactsPaneTab::images, FactsPaneView::images, FactsPaneTab::images},
      {FactsPaneView::images, FactsPaneTab::history, std::nullopt, FactsPaneTab::history},
      {FactsPaneView::speakers, FactsPaneTab::history, std::nullopt, FactsPaneTab::history},
  };
  for (const auto& c : cases) {
    FactsPaneTabs tabs;
    const auto set = tabs.choose(c.chosen, c.view);
    EXPECT_EQ(set, c.set) << static_cast<int>(c.chosen);
    // When choose() returns no view the old one still holds, so current() is asked with that one,
    // as it would be after the choice.
    EXPECT_EQ(tabs.current(set.value_or(c.view)), c.shown) << static_cast<int>(c.chosen);
  }
}

TEST(FactsPaneTabs, HistoryGivesWayToAViewChangeOrAChosenVoiceButNotToClearingTheVoice) {
  FactsPaneTabs tabs;
  // The chosen history tab lives in this object, not in the view. Clearing the voice leaves it
  // standing, while voice 1 drops it and the view passed in, images, decides the tab again.
  tabs.choose(FactsPaneTab::history, FactsPaneView::images);
  tabs.voiceSelected(std::nullopt);
  EXPECT_EQ(tabs.current(FactsPaneView::images), FactsPaneTab::history);
  tabs.voiceSelected(voice(1));
  EXPECT_EQ(tabs.current(FactsPaneView::images), FactsPaneTab::images);

  tabs.choose(FactsPaneTab::history, FactsPaneView::record);
  // No view is handed over here: the change alone drops history. The next current() is given
  // speakers and so answers facts.
  tabs.viewChanged();
  EXPECT_EQ(tabs.current(FactsPaneView::speakers), FactsPaneTab::facts);
}

// The strip has positions 0 to 2. The neighbours on both sides, -1 and 3, give nullopt rather than
// the nearest tab.
TEST(FactsPaneTabs, PositionsOutsideTheStripChooseNothing) {
  EXPECT_EQ(FactsPaneTabs::at(-1), std::nullopt);
  EXPECT_EQ(FactsPaneTabs::at(0), FactsPaneTab::facts);
  EXPECT_EQ(FactsPaneTabs::at(2), FactsPaneTab::history);
  EXPECT_EQ(FactsPaneTabs::at(3), std::nullopt);
}

TEST(FactsPaneTabs, TheScreenshotStatusStandsOverEveryTabButADragTheFactsTargetShows) {
  using S = LibraryScreenshot;
  // The accepts flag matters only for a drag over the facts tab. There, true hides the status and
  // false shows it; over the images tab the same drag shows it even with true. Rest shows nothing,
  // and the other states show on whichever tab is paired with them here.
  struct Case {
    S state;
    FactsPaneTab tab;
    bool accepts;
    bool shown;
  };
  const std::vector<Case> cases{
      {{S::Rest{}}, FactsPaneTab::images, true, false},      {{S::Reading{}}, FactsPaneTab::facts, true, true},
      {{S::Added{2, 1}}, FactsPaneTab::history, true, true}, {{S::NothingFound{}}, FactsPaneTab::facts, false, true},
      {{S::DragOver{}}, FactsPaneTab::facts, true, false},   {{S::DragOver{}}, FactsPaneTab::images, true, true},
      {{S::DragOver{}}, FactsPaneTab::facts, false, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(FactsPaneTabs::showsScreenshotStatus(cases[i].state, cases[i].tab, cases[i].accepts), cases[i].shown)
        << i;
}

// ---- record facts

TEST(RecordFacts, TheContentLineComesFromAMergeASelectionOrTheOpenRecord) {
  // The inputs are ranked: a merge, then a selection of several, then the open record. The merge
  // wins here although a record is open, and its total of 3 is the number of source ids, of which
  // 1 is joined.
  MergeProgress merge;
  merge.joined = 1;
  merge.sourceIDs = {voice(1), voice(2), voice(3)};
  using C = RecordFacts::Content;
  EXPECT_EQ(RecordFacts::content(merge, 1, true), (C{C::Merging{1, 3}}));
  // Four selected rows outrank the open record. Only with a single selection does the last
  // argument decide between Record and NoRecord.
  EXPECT_EQ(RecordFacts::content(std::nullopt, 4, true), (C{C::Several{4}}));
  EXPECT_EQ(RecordFacts::content(std::nullopt, 1, false), (C{C::NoRecord{}}));
  EXPECT_EQ(RecordFacts::content(std::nullopt, 1, true), (C{C::Record{}}));
}

TEST(RecordFacts, OnlyARecordWithTranscriptLinesHasAVoicesFact) {
  const NamingCounts counts{2, 1};
  OpenRecord lines;
  lines.body.value = OpenRecord::Body::Lines{};
  OpenRecord noSpeech;
  noSpeech.body.value = OpenRecord::Body::NoSpeech{};
  // Copied from the record that does have the fact, so the failed state is the only difference:
  // its lines alone are not enough.
  OpenRecord failed = lines;
  failed.state.value = LibraryRowState::Failed{};
  OpenRecord waiting;
  EXPECT_EQ(RecordFacts::voices(lines, counts), (RecordFacts::Voices{counts}));
  EXPECT_TRUE(RecordFacts::voices(lines, counts)->needsYou());
  // Empty counts still give a fact, only one that asks nothing of the user. That differs from
  // nullopt, where there is no fact at all.
  EXPECT_FALSE(RecordFacts::voices(lines, {})->needsYou());
  EXPECT_EQ(RecordFacts::voices(noSpeech, counts), std::nullopt);
  EXPECT_EQ(RecordFacts::voices(failed, counts), std::nullopt);
  EXPECT_EQ(RecordFacts::voices(waiting, counts), std::nullopt);
}

// One reason is enough: a place for the audio, a stretch of the microphone, or an image. A record
// with none of these has no blocks.
TEST(RecordFacts, RecordingBlocksShowForAnyRecordingFactOrAPlaceOfTheAudio) {
  OpenRecord bare;
  EXPECT_FALSE(RecordFacts::hasRecordingBlocks(bare, false));
  EXPECT_TRUE(RecordFacts::hasRecordingBlocks(bare, true));
  OpenRecord stretches;
  stretches.microphoneStretches = {{3, std::nullopt}};
  EXPECT_TRUE(RecordFacts::hasRecordingBlocks(stretches, false));
  OpenRecord imaged;
  imaged.images.emplace_back();
  EXPECT_TRUE(RecordFacts::hasRecordingBlocks(imaged, false));
}

TEST(RecordFacts, WhatHasHappenedStandsOnlyForItsMainRows) {
  // Each flag is set alone, with the others at their defaults, to show that it is enough without
  // help from another.
  EXPECT_FALSE(RecordFacts::WhatHasHappened{}.shown());
  EXPECT_TRUE((RecordFacts::WhatHasHappened{.exportAvailable = true}.shown()));
  EXPECT_TRUE((RecordFacts::WhatHasHappened{.copyLine = true}.shown()));
  EXPECT_TRUE((RecordFacts::WhatHasHappened{.webRow = true}.shown()));
}

TEST(RecordFacts, TheFinishMomentIsTheStartPlusTheLengthInTheStartsOwnClock) {
  // 2026-03-01 23:50 at UTC+9 plus 25 minutes: the next day there, in the same offset.
  const marlowgate::Timestamp start{1772376600000, 9 * 3600};
  // The length is in seconds and the moment in milliseconds: 1500.5 becomes 1,500,500 ms, so the
  // half second is kept. The offset is carried over from the start.
  const auto finish = RecordFacts::finishMoment(start, 1500.5);
  EXPECT_EQ(finish.millisecondsSince1970, 1772376600000 + 1500500);
  EXPECT_EQ(finish.offsetSeconds, 9 * 3600);
  // A negative length counts as none, and so does one that is not a number; the finish is then the
  // start itself, not a moment before it.
  EXPECT_EQ(RecordFacts::finishMoment(start, -4).millisecondsSince1970, start.millisecondsSince1970);
  EXPECT_EQ(RecordFacts::finishMoment(start, std::nan("")).millisecondsSince1970, start.millisecondsSince1970);
}

TEST(RecordFacts, AttendeesWhoSpokeOrCarryASpeakersNameAreNotListedAgain) {
  const std::vector<SpeakerLine> lines{speaker({1}, {SpeakerLabel::Named{"Ada Lovelace"}}),
                                       speaker({2}, {SpeakerLabel::User{"Me Myself"}}),
                                       speaker({3}, {SpeakerLabel::Unnamed{3}})};
  // Two separate reasons drop a person. The first is not marked as having spoken and goes only
  // because the name matches a speaker's; Bo matches no name and goes for having spoken. The
  // fourth has an empty name and still stays, so a missing name is no match. The order of the list
  // is kept.
  const std::vector<RecordPerson> people{
      {personID(1), "ada lovelace", false, false, true},  // a speaker's name, letter case aside
      {personID(2), "Bo", false, true, true},             // spoke
      {personID(3), "Cy", false, false, true},
      {personID(4), "", true, false, true},
  };
  const auto silent = RecordFacts::silentAttendees(lines, people);
  ASSERT_EQ(silent.size(), 2u);
  EXPECT_EQ(silent[0].name, "Cy");
  EXPECT_EQ(silent[1].id, personID(4));
}

TEST(RecordFacts, ArrowsMoveTheSelectionOneSpeakerAndHoldAtTheEnds) {
  // The first speaker has two voices. A selection of the second one, voice 4, still belongs to
  // that line, so a step down lands on voice 2 and not on voice 1.
  const std::vector<SpeakerLine> lines{speaker({1, 4}, {SpeakerLabel::Unnamed{1}}),
                                       speaker({2}, {SpeakerLabel::Unnamed{2}}),
                                       speaker({3}, {SpeakerLabel::Unnamed{3}})};
  struct Case {
    std::optional<base::UUID> selected;
    int by;
    std::optional<base::UUID> next;
  };
  // With nothing selected, or with voice 9 that no line holds, either direction goes to the first
  // speaker. At the ends the selection stays where it is instead of wrapping round: voice 1 going
  // up stays voice 1, voice 3 going down stays voice 3.
  const std::vector<Case> cases{
      {std::nullopt, +1, voice(1)}, {std::nullopt, -1, voice(1)}, {voice(9), -1, voice(1)}, {voice(4), +1, voice(2)},
      {voice(1), -1, voice(1)},     {voice(3), +1, voice(3)},     {voice(3), -1, voice(2)},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(RecordFacts::step(lines, cases[i].selected, false, cases[i].by), cases[i].next) << i;
  // With the flag set there is no step at all, even where a next speaker exists. An empty list
  // gives nullopt too, though a voice was selected.
  EXPECT_EQ(RecordFacts::step(lines, voice(1), true, +1), std::nullopt);
  EXPECT_EQ(RecordFacts::step({}, voice(1), false, +1), std::nullopt);
}

TEST(RecordFacts, ReturnOpensNamingOnlyOnAVoiceThatCanBeNamed) {
  const std::vector<SpeakerLine> lines{speaker({1}, {SpeakerLabel::Unnamed{1}}),
                                       speaker({2}, {SpeakerLabel::NotParticipant{}})};
  // Both flags must be false and the voice must belong to a speaker that can be named. Each line
  // below changes one of these conditions: either flag, a speaker marked as no participant, or no
  // selection.
  EXPECT_TRUE(RecordFacts::opensNaming(lines, voice(1), false, false));
  EXPECT_FALSE(RecordFacts::opensNaming(lines, voice(1), true, false));
  EXPECT_FALSE(RecordFacts::opensNaming(lines, voice(1), false, true));
  EXPECT_FALSE(RecordFacts::opensNaming(lines, voice(2), false, false));
  EXPECT_FALSE(RecordFacts::opensNaming(lines, std::nullopt, false, false));
}

TEST(RecordFacts, RowsAreDimmedWhileAnotherSpeakerIsChosenElseTakeTheirFirstVoicesColour) {
  // Only voice 2 has a place. The line holds voices 1 and 2, so the colour comes from the first
  // voice that has a place, and place 7 wraps round the 6 slots to slot 1.
  const std::map<base::UUID, std::int64_t> places{{voice(2), 7}};
  const auto line = speaker({1, 2}, {SpeakerLabel::Unnamed{1}});
  using C = RecordFacts::RowColour;
  // The first flag says that some speaker is chosen, the second that it is this row's. Only the
  // first without the second dims the row.
  EXPECT_EQ(RecordFacts::rowColour(line, true, false, places, 6), (C{C::Dim{}}));
  EXPECT_EQ(RecordFacts::rowColour(line, true, true, places, 6), (C{C::Slot{1}}));
  EXPECT_EQ(RecordFacts::rowColour(line, false, false, places, 6), (C{C::Slot{1}}));
  // A speaker whose voice has no place gets the colour for the unnamed, not slot 0.
  EXPECT_EQ(RecordFacts::rowColour(speaker({3}, {}), false, false, places, 6), (C{C::Unnamed{}}));
  // A longest value of 0 gives an empty bar, so nothing is divided by zero.
  EXPECT_EQ(RecordFacts::barShare(5, 0), 0);
  EXPECT_EQ(RecordFacts::barShare(10, 10), 1);
  EXPECT_DOUBLE_EQ(RecordFacts::barShare(2.5, 10), 0.25);
}

// ---- recording blocks

std::vector<std::string> lineTexts(const RecordingBlocks::Block& block) {
  std::vector<std::string> texts;
  for (const auto& item : block.items)
    if (const auto* line = std::get_if<RecordingBlocks::Line>(&item)) texts.push_back(line->text);
  return texts;
}

TEST(RecordingBlocks, TheMicrophoneWordsTellWhenTheComputersMicrophoneStoodIn) {
  const auto& s = factsEnglish();
  // Times are seconds from the start: 65 reads as 00:01:05. A single stretch without an end has a
  // sentence of its own. Among several, the missing end is filled from the recording's length, so
  // 600 becomes 00:10:00.
  EXPECT_EQ(RecordingBlocks::microphoneWords(s, {{65, std::nullopt}}, 600),
            "The recording went on with another microphone from 00:01:05.");
  EXPECT_EQ(RecordingBlocks::microphoneWords(s, {{65, 70}}, 600), "It came back from 00:01:05 to 00:01:10.");
  EXPECT_EQ(RecordingBlocks::microphoneWords(s, {{5, 10}, {65, std::nullopt}}, 600),
            "It came back from 00:00:05 to 00:00:10, from 00:01:05 to 00:10:00.");
}

TEST(RecordingBlocks, AnImportedFileCountsItsConvertedTrackBesideTheFile) {
  // Two bytes for each sample: 48,000 × 10.5 × 2 is 1,008,000, and 44,100 × 0.5 × 2 is 44,100. A
  // rate of 0 gives 0 bytes.
  EXPECT_EQ(RecordingBlocks::convertedTrackBytes(48000, 10.5), 1008000);
  EXPECT_EQ(RecordingBlocks::convertedTrackBytes(44100, 0.5), 44100);
  EXPECT_EQ(RecordingBlocks::convertedTrackBytes(0, 10), 0);

  OpenRecord open;
  open.length = 10.5;
  // The file itself has 2,000 bytes and the converted track 1,008,000. Together they read as "1 MB
  // on this computer" below, which the file's own size could not give.
  open.file = RecordingDetails::ImportedFile{"talk.m4a", "m4a", 48000, 2000, {}};
  RecordingBlocks::Facts awayAudio;
  awayAudio.audio = RecordingPlace{RecordingPlace::NotHere{5}};
  // With its audio elsewhere the place stands in the file block, never in a microphone block.
  const auto away = RecordingBlocks::of(factsEnglish(), open, awayAudio);
  // The count matters as much as the text: a second block would mean that the place had been given
  // to a microphone block as well.
  ASSERT_EQ(away.blocks.size(), 1u);
  EXPECT_EQ(away.blocks[0].identifier, "factsPane.file");
  EXPECT_TRUE(std::holds_alternative<RecordingBlocks::Place>(away.blocks[0].items.back()));
  const auto here = RecordingBlocks::of(factsEnglish(), open, {});
  EXPECT_EQ(lineTexts(here.blocks[0]).back(), "1 MB on this computer");
  EXPECT_EQ(lineTexts(here.blocks[0]).front(), "File: talk.m4a (M4A)");
}

TEST(RecordingBlocks, ARemovedVideoKeepsItsBlockWithoutPlaceOrRemoval) {
  OpenRecord open;
  RecordingDetails::Screen screen;
  screen.width = 1920;
  screen.height = 1080;
  screen.imagesPerSecond = 30;
  screen.bytes = 3'000'000;
  // The video goes dark 65 seconds in for 30 seconds, which the text gives as a start and a
  // length, not as a start and an end.
  screen.offStretches = {{marlowgate::Seconds(65), marlowgate::Seconds(30), {}}};
  open.screen = screen;
  RecordingBlocks::Facts facts;
  // A disabled offer still puts a removal in the block, only one that is not enabled, hence the
  // false below. It is the last item, after the text lines.
  facts.screenOffer = ScreenRemovalOffer::disabled;
  const auto kept = RecordingBlocks::of(factsEnglish(), open, facts);
  ASSERT_EQ(kept.blocks.size(), 1u);
  EXPECT_EQ(lineTexts(kept.blocks[0]),
            (std::vector<std::string>{"1,920 × 1,080 at 30 frames a second", "3 MB on this computer",
                                      "Screen off from 00:01:05 (30 sec)"}));
  EXPECT_EQ(std::get<RecordingBlocks::Removal>(kept.blocks[0].items.back()),
            (RecordingBlocks::Removal{RecordedVideo::screen, false}));

  // Only the removal time changes; the offer in facts stays as it was. That the removal disappears
  // must therefore come from the record.
  open.screen->removedAt = marlowgate::Timestamp{1772376600000, 0};
  const auto removed = RecordingBlocks::of(factsEnglish(), open, facts);
  EXPECT_EQ(removed.blocks[0].titleTone, RecordingBlocks::Tone::secondary);
  const auto texts = lineTexts(removed.blocks[0]);
  // One line more than before the removal. The second line tells of freed space where it used to
  // say what is on this computer, and the size falls back to the video's own 3,000,000 bytes.
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[1], "3 MB freed");  // no freed bytes kept: the video's own
  for (const auto& item : removed.blocks[0].items) {
    EXPECT_FALSE(std::holds_alternative<RecordingBlocks::Removal>(item));
    EXPECT_FALSE(std::holds_alternative<RecordingBlocks::Place>(item));
  }
}

// The size line tells what the record's details say of the video, whether its file is here,
// fetched or still on the service; details that hold no size show no "0 × 0" line.
TEST(RecordingBlocks, AVideosSizeLineShowsOnlyWhenItsDetailsHoldASize) {
  struct Case {
    const char* name;
    RecordedVideo video;
    std::int64_t width, height, rate;
    std::optional<RecordingPlace> place;
    const char* size;  // the size line; none shown when null
  };
  const RecordingPlace fetched{RecordingPlace::Downloaded{4000, std::nullopt}};
  const RecordingPlace away{RecordingPlace::NotHere{4000}};
  const RecordingPlace fetching{RecordingPlace::Downloading{1000, 4000}};
  // Width, height and rate are needed together: 1,280 × 720 with a rate of 0 shows no size line.
  // The place has no say in it, as the same size stands for a video made here, a fetched one and
  // one that is away.
  const Case cases[] = {
      {"a screen video made here", RecordedVideo::screen, 1280, 720, 15, std::nullopt,
       "1,280 × 720 at 15 frames a second"},
      {"a fetched screen video", RecordedVideo::screen, 1280, 720, 15, fetched, "1,280 × 720 at 15 frames a second"},
      {"a screen video on the service, its size in the details", RecordedVideo::screen, 1280, 720, 15, away,
       "1,280 × 720 at 15 frames a second"},
      {"a screen video with no size, on the service", RecordedVideo::screen, 0, 0, 0, away, nullptr},
      {"a screen video with no size, being fetched", RecordedVideo::screen, 0, 0, 0, fetching, nullptr},
      {"a screen video with a size but no rate", RecordedVideo::screen, 1280, 720, 0, away, nullptr},
      {"a fetched camera video", RecordedVideo::camera, 640, 480, 30, fetched, "640 × 480 at 30 frames a second"},
      {"a camera video with no size, on the service", RecordedVideo::camera, 0, 0, 0, away, nullptr},
  };
  for (const auto& c : cases) {
    OpenRecord open;
    RecordingBlocks::Facts facts;
    // Only one of the two videos is filled in, and each has its own place in facts. The other
    // stays unset and makes no block, which is why one block is expected in each case.
    const bool screen = c.video == RecordedVideo::screen;
    if (screen) {
      open.screen = RecordingDetails::Screen{};
      open.screen->width = c.width;
      open.screen->height = c.height;
      open.screen->imagesPerSecond = c.rate;
      open.screen->bytes = 3'000'000;
      facts.screen = c.place;
    } else {
      open.camera = RecordingDetails::Camera{};
      open.camera->device.name = "Desk camera";
      open.camera->width = c.width;
      open.camera->height = c.height;
      open.camera->imagesPerSecond = c.rate;
      open.camera->bytes = 3'000'000;
      facts.camera = c.place;
    }
    const auto section = RecordingBlocks::of(factsEnglish(), open, facts);
    ASSERT_EQ(section.blocks.size(), 1u) << c.name;
    const auto texts = lineTexts(section.blocks[0]);
    // Looks for the words around the numbers, so that a line of zeros would be counted as well.
    // Searching for the expected text alone would miss it.
    const auto sizeLines = std::count_if(texts.begin(), texts.end(), [](const std::string& text) {
      return text.find("frames a second") != std::string::npos;
    });
    EXPECT_EQ(sizeLines, c.size ? 1 : 0) << c.name;
    if (c.size) {
      EXPECT_NE(std::find(texts.begin(), texts.end(), c.size), texts.end()) << c.name;
    }
    // The rest of the block stands either way: the camera's name, and the place or the bytes here.
    if (!screen) {
      EXPECT_EQ(texts.front(), "Desk camera") << c.name;
    }
    // No removal is offered in these facts, so the place or the bytes come last in the block. With
    // an offer, as in the test of the removed video, a removal would stand there.
    if (c.place) {
      EXPECT_TRUE(std::holds_alternative<RecordingBlocks::Place>(section.blocks[0].items.back())) << c.name;
    } else {
      EXPECT_EQ(texts.back(), "3 MB on this computer") << c.name;
    }
  }
}

TEST(RecordingBlocks, TheSummaryNamesEveryBlockAndImagesCountByKind) {
  OpenRecord open;
  // A stretch without an end is enough for a microphone block, with no other detail of the
  // recording filled in.
  open.microphoneStretches = {{3, std::nullopt}};
  EXPECT_EQ(RecordingBlocks::of(factsEnglish(), open, {}).summary, "Microphone");
  using Kind = RecordingDetails::Image::Kind;
  auto image = [](Kind kind, std::int64_t bytes) {
    RecordingDetails::Image made;
    made.kind = kind;
    made.bytes = bytes;
    return made;
  };
  for (int i = 0; i < 3; ++i) open.images.push_back(image(Kind::screenshot, 10));
  // A dropped image is counted under addedLater, apart from the three screenshots.
  open.images.push_back(image(Kind::dropped, 5));
  open.camera = RecordingDetails::Camera{};
  const auto section = RecordingBlocks::of(factsEnglish(), open, {});
  // The images were filled in before the camera, yet the camera is named first: the order belongs
  // to the section, not to the way the record was built.
  EXPECT_EQ(section.summary, "Microphone, Camera, and Images");
  const auto summary = RecordingBlocks::summarise(open.images);
  EXPECT_EQ(summary.parts,
            (std::vector<ImageSummary::Entry>{{ImageSummaryPart::screenshots, 3}, {ImageSummaryPart::addedLater, 1}}));
  // The bytes are summed over all kinds: 3 × 10 and 1 × 5 make 35.
  EXPECT_EQ(summary.bytes, 35);
}

// ---- the place of recording files

TEST(RecordingPlaceLine, EveryPlaceHasItsSentenceToneAndAct) {
  using P = RecordingPlace;
  using Act = RecordingPlaceLine::Act;
  // A place with the sentence it shows, whether that sentence counts as trouble, and the one act
  // offered beside it.
  struct Case {
    RecordingPlace place;
    std::string words;
    bool trouble;
    Act act;
  };
  // Having an act does not make a place trouble: a recording that is not here can be fetched, and
  // that is no trouble. Downloaded has two sentences, chosen by whether it carries a time, and
  // both offer play. Downloading 1 of 4 bytes reads as 25%.
  const std::vector<Case> cases{
      {{P::NotHere{2'000'000}}, "The recording (2 MB) is not on this computer.", false, Act::fetch},
      {{P::WaitingToDownload{2'000'000}}, "Waiting to download (2 MB)", false, Act::none},
      {{P::Downloading{1, 4}}, "Downloading… 25%", false, Act::none},
      {{P::Downloaded{2'000'000, marlowgate::Timestamp{}}}, "Downloaded (2 MB)", false, Act::play},
      {{P::Downloaded{2'000'000, std::nullopt}}, "2 MB on this computer", false, Act::play},
      {{P::NoRoom{2'000'000}}, "Not enough room: 2 MB needed.", true, Act::removeDownloads},
      {{P::StillOnMaker{}}, factsEnglish().words(L10n::recordingStillOnMaker), false, Act::none},
      {{P::Unreadable{}}, factsEnglish().words(L10n::recordingUnreadable), true, Act::tryAgain},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(RecordingPlaceLine::words(factsEnglish(), cases[i].place), cases[i].words) << i;
    EXPECT_EQ(RecordingPlaceLine::isTrouble(cases[i].place), cases[i].trouble) << i;
    EXPECT_EQ(RecordingPlaceLine::act(cases[i].place), cases[i].act) << i;
  }
  // A share from 0 to 1. More bytes than expected, 150 of 100, is held at 1, so a bar cannot run
  // past its end.
  EXPECT_EQ(RecordingPlaceLine::downloaded(0, 100), 0);
  EXPECT_EQ(RecordingPlaceLine::downloaded(150, 100), 1);
  // An unknown total of 0 counts as complete, where barShare() with a 0 gives 0.
  EXPECT_EQ(RecordingPlaceLine::downloaded(1, 0), 1);
}

}  // namespace
}  // namespace tallowmere
