/*
 * Checks the two text forms a transcript can be copied in. TranscriptCopyText::markdown picks
 * turns by index from a TranscriptInput and gives their Markdown lines, while plain() takes any
 * Markdown of that shape and strips its marks line by line. One small meeting serves both: the
 * first test selects turns from it, the last renders it as a whole document with
 * TranscriptRenderer and turns that into plain text. The expected strings therefore also depend on
 * the renderer's wording and rounding.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/Export/TranscriptCopy.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"

namespace tallowmere {
namespace {

using fixtures::turn;

// The person without a name (voice 1) at 65 s, voice 2 at 300 s and 3725.9 s, a pause between
// them and a stretch that was not transcribed: only turn lines are ever taken.
TranscriptInput meeting() {
  // Stamps drop the fraction of a second: 65 s shows as 00:01:05 and 3725.9 s as 01:02:05, not
  // 01:02:06. The cut at 1000 s and the gap at 2000 s both fall between the second and third turn.
  TranscriptInput in = fixtures::input(
      {turn(1, 65, 70, "Shall we start?"), turn(2, 300, 310, "Not yet."), turn(2, 3725.9, 3730, "Ready now.")}, 4000);
  in.voices[0].isUser = true;
  in.cuts = {fixtures::cut(1000, 120)};
  in.gaps = {fixtures::gap(2000, 2100)};
  in.title = "Weekly sync";
  return in;
}

TEST(TranscriptCopyText, MarkdownOfChosenTurnsIsTheirLinesOnlyOneEmptyLineApart) {
  TranscriptInput named = meeting();
  // Puts Markdown characters into both the name and the words. The expected line shows which get a
  // backslash: the stars, "<", backticks and square brackets do, while ">", the round brackets and
  // the hyphen stay as they are.
  named.names[fixtures::voice(2)] = "Dr. *Who* <b>";
  named.turns[1].text = "Use `rm -rf` [here](x)";
  struct Case {
    const char* shows;
    TranscriptInput input;
    // Indices into the input's turns, counted from 0. A set holds them ascending and without
    // duplicates, so {2, 1} is passed on as {1, 2}.
    std::set<std::int64_t> turns;
    std::string markdown;
  };
  // A chosen turn ends in one newline, with an empty line between two turns and none after the
  // last. An index beyond the turns is passed over without an error, so {7} gives the same empty
  // text as asking for nothing.
  const std::vector<Case> cases = {
      {"two turns, the pause and the gap between them left out",
       meeting(),
       {0, 2},
       "**[00:01:05] Me:** Shall we start?\n\n**[01:02:05] Speaker 2:** Ready now.\n"},
      {"one turn", meeting(), {1}, "**[00:05:00] Speaker 2:** Not yet.\n"},
      {"turns in the transcript's order, whatever the order asked",
       meeting(),
       {2, 1},
       "**[00:05:00] Speaker 2:** Not yet.\n\n**[01:02:05] Speaker 2:** Ready now.\n"},
      {"names and words escaped as the document escapes them",
       named,
       {1},
       "**[00:05:00] Dr. \\*Who\\* \\<b>:** Use \\`rm -rf\\` \\[here\\](x)\n"},
      {"no turn at that index", meeting(), {7}, ""},
      {"nothing asked", meeting(), {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TranscriptCopyText::markdown(c.turns, c.input), c.markdown) << c.shows;
}

TEST(TranscriptCopyText, PlainFormOfEachShapeOfLine) {
  struct Case {
    const char* shows;
    std::string markdown;
    std::string plain;
  };
  // Most inputs are lines the transcript document can hold; the later ones are near misses that
  // must come through without losing text. A timed line counts as one only with a space after the
  // stamp's bracket, so "**[00:00:01]Ann:** hi" keeps its stars. Only the first label is
  // unwrapped, which leaves a speaker's own "**[x] y:**" intact. The backslashes are doubled for
  // C++: "\\*" is a backslash and a star in the text.
  const std::vector<Case> cases = {
      {"the title loses its mark", "# 2025-03-04 0905 Weekly sync", "2025-03-04 0905 Weekly sync"},
      {"a header entry loses its list mark and stars", "- **Topic:** Weekly sync", "Topic: Weekly sync"},
      {"a timed speaker line", "**[00:01:05] Me:** Shall we start?", "00:01:05 Me: Shall we start?"},
      {"a join line", "**[00:10:00] Joined:** Follow-up, recorded 2025-03-04 10:00 UTC+01:00",
       "00:10:00 Joined: Follow-up, recorded 2025-03-04 10:00 UTC+01:00"},
      {"a pause line", "*[00:16:40] \u2014 recording paused for 2 min*", "00:16:40 \u2014 recording paused for 2 min"},
      {"the line telling no speech was found", "*No speech was found in this recording.*",
       "No speech was found in this recording."},
      {"escapes become the characters", "**[00:00:01] Dr. \\*Who\\* \\<b>:** a \\[b\\] \\\\ c \\_d\\_ \\# \\& \\~",
       "00:00:01 Dr. *Who* <b>: a [b] \\ c _d_ # & ~"},
      {"a speaker line is split at its first label only", "**[00:00:01] Ann:** said **[x] y:** z",
       "00:00:01 Ann: said **[x] y:** z"},
      {"a timed line without its stamp's end falls through and stays", "**[00:00:01]Ann:** hi",
       "**[00:00:01]Ann:** hi"},
      {"a header line without its colon stays", "- **Topic Weekly", "- **Topic Weekly"},
      {"italic brackets without a stamp lose only the stars", "*[]*", "[]"},
      {"too short to be italic", "**", "**"},
      {"an empty line", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TranscriptCopyText::plain(c.markdown), c.plain) << c.shows;
}

TEST(TranscriptCopyText, PlainTextKeepsEveryLineOfTheDocument) {
  // Minutes are rounded down throughout: 4000 s is 1 h 6 min, the silence from 70 s to 300 s is 3
  // min, the gap of 100 s is 1 min and the last 270 s are 4 min. Between the second and third turn
  // only the pause and the gap are told, with no line about silence.
  const std::string markdown = TranscriptRenderer::render(meeting(), "2025-03-04 0905 Weekly sync");
  EXPECT_EQ(TranscriptCopyText::plain(markdown),
            "2025-03-04 0905 Weekly sync\n"
            "\n"
            "Date/time: 2025-03-04 09:05 UTC+01:00\n"
            "Length: 1 h 6 min\n"
            "Attendees: Me\n"
            "Topic: Weekly sync\n"
            "\n"
            "00:00:00 \u2014 no one spoke for 1 min\n"
            "\n"
            "00:01:05 Me: Shall we start?\n"
            "\n"
            "00:01:10 \u2014 no one spoke for 3 min\n"
            "\n"
            "00:05:00 Speaker 2: Not yet.\n"
            "\n"
            "00:16:40 \u2014 recording paused for 2 min\n"
            "\n"
            "00:33:20 \u2014 1 min not transcribed\n"
            "\n"
            "01:02:05 Speaker 2: Ready now.\n"
            "\n"
            "01:02:10 \u2014 no one spoke for 4 min\n");
  // The output of markdown() goes through plain() as well, and the empty line between turns and
  // the final newline survive.
  EXPECT_EQ(TranscriptCopyText::plain("**[00:01:05] Me:** Shall we start?\n\n**[01:02:05] Speaker 2:** Ready now.\n"),
            "00:01:05 Me: Shall we start?\n\n01:02:05 Speaker 2: Ready now.\n");
}

}  // namespace
}  // namespace tallowmere
