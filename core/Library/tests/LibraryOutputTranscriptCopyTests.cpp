/*
 * Checks the copy that the library offers of an open transcript: when there is one, its exact
 * Markdown and plain text, and the usage event recorded for it. Record 1 of the naming fixture is
 * opened before each test and then changed through reopenAs or by selecting turns. LibraryOutput
 * gives both texts together, or no value when nothing may be copied. Turns of the transcript and
 * lines of the window are counted apart, and lineOf leads from one to the other.
 */
#include <gtest/gtest.h>

#include "core/Export/TranscriptCopy.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Library/tests/NamingFixture.hpp"

namespace tallowmere::library {
namespace {

using Body = OpenRecord::Body;
using State = LibraryRowState;

// The naming fixture's record: the person Sam, then voices 2, 3, 4 and 2 again, none of them named
// yet (a suggestion shows in the window, but a copy tells only chosen names).
const char* const wholeMarkdown =
    "# 2025-03-04 0905 Weekly\n"
    "\n"
    "- **Date/time:** 2025-03-04 09:05 UTC+01:00\n"
    "- **Length:** 1 min\n"
    "- **Attendees:** Sam, Ada, Bob\n"
    "- **Topic:** Weekly\n"
    "\n"
    "**[00:00:00] Sam:** Hello.\n"
    "\n"
    "**[00:00:06] Speaker 2:** Hi.\n"
    "\n"
    "**[00:00:20] Speaker 3:** Yes.\n"
    "\n"
    "**[00:00:30] Speaker 4:** No.\n"
    "\n"
    "**[00:00:40] Speaker 2:** Right.\n";
// Says the same as wholeMarkdown in the same order, without the heading mark, list dashes, bold
// stars and brackets, so a change to the fixture's record touches both texts.
const char* const wholePlain =
    "2025-03-04 0905 Weekly\n"
    "\n"
    "Date/time: 2025-03-04 09:05 UTC+01:00\n"
    "Length: 1 min\n"
    "Attendees: Sam, Ada, Bob\n"
    "Topic: Weekly\n"
    "\n"
    "00:00:00 Sam: Hello.\n"
    "\n"
    "00:00:06 Speaker 2: Hi.\n"
    "\n"
    "00:00:20 Speaker 3: Yes.\n"
    "\n"
    "00:00:30 Speaker 4: No.\n"
    "\n"
    "00:00:40 Speaker 2: Right.\n";

class LibraryTranscriptCopy : public NamingTest {
 protected:
  void SetUp() override {
    NamingTest::SetUp();
    model->select(recordID(1), OpenSource::list);
    ASSERT_TRUE(model->open() && model->open()->body.as<Body::Lines>());
  }
  // Changes a copy of the open record and hands it back through setOpen, so whatever the change
  // leaves alone stays as it was. Needs an open record.
  void reopenAs(const std::function<void(OpenRecord&)>& change) {
    OpenRecord record = *model->open();
    change(record);
    model->setOpen(record);
  }
  // Looks at each line's first segment only, so a turn joined onto the end of another's line is
  // not found. Lines without a turn are passed over; a miss fails the test and gives -1.
  std::int64_t lineOf(std::int64_t turn) {
    for (const auto& line : model->shownLines())
      if (line.turn() && line.turn()->segments.front().index == turn) return line.index;
    ADD_FAILURE() << "no line of turn " << turn;
    return -1;
  }
};

TEST_F(LibraryTranscriptCopy, OffersACopyOnlyOfAShownTranscriptThatIsNotBeingTranscribed) {
  struct Case {
    const char* shows;
    std::function<void()> arrange;
    bool can;
  };
  // Each change touches one thing. "Still transcribing" keeps the lines and alters only the state,
  // so showing lines is not enough; the fourth case alters only the id, which then no longer
  // matches the naming context of record 1.
  const std::vector<Case> cases = {
      {"the open record's lines", [] {}, true},
      {"no speech was found: exported, never copied",
       [&] { reopenAs([](OpenRecord& r) { r.body = Body{Body::NoSpeech{}}; }); }, false},
      {"still transcribing", [&] { reopenAs([](OpenRecord& r) { r.state = State{State::Transcribing{}}; }); }, false},
      {"the naming context is another record's", [&] { reopenAs([&](OpenRecord& r) { r.id = recordID(2); }); }, false},
      {"none open", [&] { model->select(std::nullopt); }, false},
  };
  for (const Case& c : cases) {
    model->select(recordID(1), OpenSource::list);
    c.arrange();
    EXPECT_EQ(model->output().canCopyTranscript(), c.can) << c.shows;
    if (!c.can) {
      EXPECT_EQ(model->output().transcriptCopy(false), std::nullopt) << c.shows;
    }
  }
}

TEST_F(LibraryTranscriptCopy, CopiesTheWholeTranscriptOrTheSelectedTurnsAsMarkdownAndPlainText) {
  struct Case {
    const char* shows;
    std::function<void()> select;
    bool selectedOnly;
    std::optional<TranscriptCopy> copy;
  };
  const std::vector<Case> cases = {
      {"the whole transcript, as the Markdown export writes it", [] {}, false,
       TranscriptCopy{wholeMarkdown, wholePlain}},
      {"the whole transcript whatever is selected", [&] { model->selectTurn(lineOf(1), false, false); }, false,
       TranscriptCopy{wholeMarkdown, wholePlain}},
      {"selected turns only, with nothing selected", [] {}, true, std::nullopt},
      {"two selected turns",
       [&] {
         // The later turn is chosen first, and the third argument adds the other to it. The copy
         // still follows the transcript, 00:00:06 before 00:00:40, and leaves out the heading and
         // details.
         model->selectTurn(lineOf(4), false, false);
         model->selectTurn(lineOf(1), false, true);
       },
       true,
       TranscriptCopy{"**[00:00:06] Speaker 2:** Hi.\n\n**[00:00:40] Speaker 2:** Right.\n",
                      "00:00:06 Speaker 2: Hi.\n\n00:00:40 Speaker 2: Right.\n"}},
      {"a shown line joining two turns copies both",
       [&] {
         reopenAs([](OpenRecord& r) {
           // Adds the segment of turn 2, "Yes." by Speaker 3, to Sam's line. The copy goes by the
           // turns behind a line, so each keeps its own speaker and time.
           auto& lines = std::get<Body::Lines>(r.body.value).lines;
           auto& first = std::get<DisplayLine::Turn>(lines[0].content);
           first.segments.push_back(lines[2].turn()->segments.front());
         });
         model->selectTurn(0, false, false);
       },
       true,
       TranscriptCopy{"**[00:00:00] Sam:** Hello.\n\n**[00:00:20] Speaker 3:** Yes.\n",
                      "00:00:00 Sam: Hello.\n\n00:00:20 Speaker 3: Yes.\n"}},
  };
  for (const Case& c : cases) {
    model->select(recordID(1), OpenSource::list);
    // The case with nothing selected depends on this, as earlier cases leave turns selected.
    model->clearTurnSelection();
    c.select();
    EXPECT_EQ(model->output().transcriptCopy(c.selectedOnly), c.copy) << c.shows;
  }
}

TEST_F(LibraryTranscriptCopy, AWholeCopyIsRecordedWithTheTurnLinesShown) {
  // One line of five is selected, so a count taken from the selection would give 1 where 5 is
  // expected.
  model->selectTurn(lineOf(1), false, false);
  model->output().recordTranscriptCopied();
  EXPECT_EQ(events().back(), seen(LibraryUsageEvents::transcriptCopied(CopyScope::whole, 5)))
      << "all five, not the one selected";
}

}  // namespace
}  // namespace tallowmere::library
