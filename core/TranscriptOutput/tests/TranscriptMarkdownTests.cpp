/*
 * Pins the Markdown made from a transcript input, first as a whole document and then part by part:
 * speakers, lengths, dates, attendees and gaps. Inputs come from the shared builders, and a test
 * sets just the fields it examines. Titles, names and spoken words are treated as text from
 * outside: one test compares texts holding line breaks with their flat form, another sends the
 * rendered document through the cmark program and looks for the text in the HTML. That last test
 * fails where cmark is not installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/TranscriptOutput/TranscriptRenderer.hpp"
#include "core/TranscriptOutput/tests/PdfReading.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::fixtures;
namespace R = tallowmere::TranscriptRenderer;

TEST(TranscriptMarkdown, AWholeDocumentReadsAsExpected) {
  auto in =
      input({turn(1, 0, 4, "Shall we start?"), turn(3, 5, 9, "Yes."), turn(2, 40, 44, "Sorry, I was muted.")}, 200);
  // Voice 3 is the user's, so its turn shows userName with the spaces trimmed. "Sam" among the
  // attendees is the same person and is listed once, in first place.
  in.voices.push_back(voiceRecord(3, true));
  in.userName = "  Sam ";
  in.title = "Weekly plan";
  in.attendees = {"Ana", "Sam"};
  in.names = {{voice(1), "Ana"}, {voice(2), "Bo"}};
  // Lengths are cut down to whole minutes: this pause of 75 seconds reads 1 min, the gap of 90
  // seconds also 1 min, and the recording of 200 seconds 3 min. The pause at 20 seconds is placed
  // between the turns at 5 and 40.
  in.cuts = {cut(20, 75)};
  in.gaps = {gap(100, 190, RecordingSource::system)};
  EXPECT_EQ(R::render(in, "2025-03-04 0905 Weekly plan"),
            "# 2025-03-04 0905 Weekly plan\n"
            "\n"
            "- **Date/time:** 2025-03-04 09:05 UTC+01:00\n"
            "- **Length:** 3 min\n"
            "- **Attendees:** Sam, Ana, Bo\n"
            "- **Topic:** Weekly plan\n"
            "\n"
            "**[00:00:00] Ana:** Shall we start?\n"
            "\n"
            "**[00:00:05] Sam:** Yes.\n"
            "\n"
            "*[00:00:20] \u2014 recording paused for 1 min*\n"
            "\n"
            "**[00:00:40] Bo:** Sorry, I was muted.\n"
            "\n"
            "*[00:01:40] \u2014 1 min of the system audio not transcribed*\n");
}

TEST(TranscriptMarkdown, WithoutSpeechOnlyTheHeaderAndOneLineRemain) {
  auto in = input({}, 120);
  in.cuts = {cut(30)};
  in.joins = {join(60, "Other")};
  EXPECT_EQ(R::render(in, "Stem"),
            "# Stem\n\n- **Date/time:** 2025-03-04 09:05 UTC+01:00\n- **Length:** 2 min\n- **Attendees:** Me\n\n"
            "*No speech was found in this recording.*\n");

  // With audio that was not transcribed, the document can no longer say that no speech was found.
  // That line goes, and the pause and the join, left out of the first result, now appear.
  in.gaps = {gap(10, 20, RecordingSource::microphone)};
  auto withGap = R::render(in, "Stem");
  EXPECT_EQ(withGap.find("No speech"), std::string::npos);
  EXPECT_NE(withGap.find("*[00:00:10] \u2014 10 sec of the microphone audio not transcribed*"), std::string::npos);
  EXPECT_NE(withGap.find("*[00:00:30] \u2014 recording paused for 30 sec*"), std::string::npos);
  EXPECT_NE(withGap.find("**[00:01:00] Joined:** Other, recorded 2025-03-04 09:05 UTC+01:00"), std::string::npos);
  EXPECT_EQ(withGap.back(), '\n');
  // Together with the line above: the document ends in exactly one line break.
  EXPECT_NE(withGap[withGap.size() - 2], '\n');
}

TEST(TranscriptMarkdown, SpeakerTexts) {
  EXPECT_EQ(R::text({SpeakerLabel::User{"   "}}), "Me");
  EXPECT_EQ(R::text({SpeakerLabel::User{" Sam\n"}}), "Sam");
  // A given name keeps its spaces, unlike the user's name above, which is trimmed and falls back
  // to "Me" when nothing is left.
  EXPECT_EQ(R::text({SpeakerLabel::Named{" Ana "}}), " Ana ");
  EXPECT_EQ(R::text({SpeakerLabel::Unnamed{3}}), "Speaker 3");
  EXPECT_EQ(R::text({SpeakerLabel::NotParticipant{}}), "Not a participant");
}

// Converting a double that an integer cannot hold is undefined in C++, so odd values need handling
// first. Negative and non-finite ones read 0 sec, and 1e300 is held to a limit that is the same in
// both forms: 2500000000000 h times 60 is 150000000000000 min.
TEST(TranscriptMarkdown, LengthTexts) {
  struct Case {
    double seconds;
    const char* header;
    const char* line;
  };
  // The header splits off hours while the line goes on counting minutes: 7325 seconds are 2 h 2
  // min or 122 min, with the last 5 seconds dropped. Under a minute the seconds are shown, also
  // rounded down.
  const Case cases[] = {
      {59.9, "59 sec", "59 sec"},    {60, "1 min", "1 min"},
      {3600, "1 h", "60 min"},       {3659, "1 h", "60 min"},
      {3660, "1 h 1 min", "61 min"}, {7325, "2 h 2 min", "122 min"},
      {-5, "0 sec", "0 sec"},        {NAN, "0 sec", "0 sec"},
      {INFINITY, "0 sec", "0 sec"},  {1e300, "2500000000000 h", "150000000000000 min"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(R::lengthLine(c.seconds), c.header) << c.seconds;
    EXPECT_EQ(R::length(c.seconds), c.line) << c.seconds;
  }
}

TEST(TranscriptMarkdown, DateLinesUseTheMomentsOwnOffset) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  // The clock time is shown as stored, without conversion to another zone, and seconds are
  // dropped, not rounded: 09:05:59.999 stays 09:05.
  const Case cases[] = {
      {"2025-03-04T09:05:59.999+01:00", "2025-03-04 09:05 UTC+01:00"},
      {"2025-12-31T23:59:00.000-05:30", "2025-12-31 23:59 UTC-05:30"},
      {"2025-01-01T00:00:00.000+00:00", "2025-01-01 00:00 UTC+00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(R::dateLine(*marlowgate::Timestamp::fromText(c.stored)), c.shown);
}

TEST(TranscriptMarkdown, AttendeesListThePersonFirstAndEachNameOnce) {
  auto in = input({});
  // Entry 2 is the attendees, after date and length.
  EXPECT_EQ(R::block(in)[2].second, "Me");
  in.userName = "Zoë";
  // An "e" followed by a combining diaeresis has other bytes than "ë", so names must be compared
  // in a normalized form to see the same person. The empty name is dropped.
  in.attendees = {"Ana", "Zoe\u0308", ""};             // the user again, decomposed
  in.names = {{voice(1), "Émile"}, {voice(2), "Bo"}};  // sorted by code point: "Bo" before "Émile"
  EXPECT_EQ(R::block(in)[2].second, "Zoë, Ana, Bo, Émile");
  EXPECT_EQ(R::block(in).size(), 3u) << "no topic without a title";
  // A title of blanks is still a title: the entry is added and its spaces are kept.
  in.title = "  ";
  EXPECT_EQ(R::block(in).back(), (R::HeaderEntry{"Topic", "  "}));
}

TEST(TranscriptMarkdown, ALineBreakInsideATextReadsAsASpaceSoNoLineCanBeForged) {
  // Titles, names and spoken words come from outside; a line break in one of them must not start a
  // heading, a header entry or a turn line of its own.
  struct Case {
    const char* what;
    std::function<void(TranscriptInput&, const std::string&)> put;
    std::string broken;
    std::string flat;
  };
  // A carriage return with its line feed becomes one space and a lone one becomes a space of its
  // own, so the three characters in the speaker name's case give two spaces.
  const std::vector<Case> cases = {
      {"title", [](TranscriptInput& in, const std::string& t) { in.title = t; }, "Plan\n# Forged", "Plan # Forged"},
      {"attendee", [](TranscriptInput& in, const std::string& t) { in.attendees = {t}; }, "Ana\n- **Topic:** forged",
       "Ana - **Topic:** forged"},
      {"the person's own name", [](TranscriptInput& in, const std::string& t) { in.userName = t; }, "Sam\r\nLee",
       "Sam Lee"},
      {"speaker name",
       [](TranscriptInput& in, const std::string& t) {
         in.names = {{voice(1), t}};
       },
       "Bo\r\r\n# x", "Bo  # x"},
      {"spoken words", [](TranscriptInput& in, const std::string& t) { in.turns.push_back(turn(2, 50, 55, t)); },
       "ok\n\n**[00:09:00] Ana:** forged", "ok  **[00:09:00] Ana:** forged"},
      {"joined recording's title", [](TranscriptInput& in, const std::string& t) { in.joins = {join(30, t)}; },
       "Other\ncall", "Other call"},
  };
  for (const auto& c : cases) {
    // The spoken turn of voice 1 is needed: it carries the speaker name, and without speech the
    // joined recording would not be shown at all.
    auto broken = input({turn(1, 0, 4, "Hello.")}, 120);
    auto flat = broken;
    c.put(broken, c.broken);
    c.put(flat, c.flat);
    EXPECT_EQ(R::render(broken, "Stem"), R::render(flat, "Stem")) << c.what;
  }
}

TEST(TranscriptMarkdown, GapsEndingBeforeTheyStartShowNoLength) {
  // 40 - 50 is negative and reads as 0 sec. With no source given, the line does not say which
  // audio is meant.
  EXPECT_EQ(R::gapLine(gap(50, 40)), "*[00:00:50] \u2014 0 sec not transcribed*");
}

// Text as a CommonMark renderer writes it into HTML.
std::string html(const std::string& text) {
  std::string out;
  // Each character is looked at once, so the "&" of an entity already written is not escaped a
  // second time.
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

TEST(TranscriptMarkdown, OutsideTextsReadAsThemselvesInACommonMarkRenderer) {
  // Each text holds something CommonMark or an extension of it would act on. "C# ##" is there for
  // the heading, where a closing run of "#" would be dropped.
  const std::vector<std::string> hostile = {
      "[link](http://x)",
      "<img src=x onerror=alert(1)>",
      "*bold*",
      "ends with a backslash\\",
      "2*3*4",
      "`code` and ``more``",
      "__strong__ and _em_ and snake_case_name",
      "&amp; &copy; &#65; R&D",
      "<http://auto.link> and <a@b.c>",
      "![image](x.png)",
      "~~struck~~",
      "C# ##",
      "[ref]: http://x \\*not bold\\*",
      "a | b > c",
  };
  testsupport::Scratch scratch;
  const std::filesystem::path file = scratch.path() / "transcript.md";
  for (const std::string& text : hostile) {
    SCOPED_TRACE(text);
    auto in = input({turn(1, 0, 4, text)}, 120);
    in.names = {{voice(1), text}};
    in.attendees = {text};
    in.title = text;
    in.joins = {join(60, text)};
    const std::string stem = "2025-03-04 0905 " + text;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before cmark opens it.
    std::ofstream(file) << R::render(in, stem);
    // By default cmark leaves out raw HTML, and with --unsafe it lets it through. Checking both
    // shows that the text itself was escaped and not merely filtered by cmark.
    for (const char* mode : {"", " --unsafe"}) {
      SCOPED_TRACE(mode);
      auto shown = testsupport::run(std::string("cmark") + mode + " " + testsupport::quoted(file));
      ASSERT_TRUE(shown) << "cmark is needed";
      EXPECT_NE(shown->find("<h1>" + html(stem) + "</h1>"), std::string::npos) << *shown;
      EXPECT_NE(shown->find("<li><strong>Topic:</strong> " + html(text) + "</li>"), std::string::npos) << *shown;
      EXPECT_NE(shown->find("<li><strong>Attendees:</strong> Me, " + html(text) + "</li>"), std::string::npos)
          << *shown;
      EXPECT_NE(shown->find("<p><strong>[00:00:00] " + html(text) + ":</strong> " + html(text) + "</p>"),
                std::string::npos)
          << *shown;
      EXPECT_NE(shown->find("<p><strong>[00:01:00] Joined:</strong> " + html(text) + ", recorded "), std::string::npos)
          << *shown;
      // "<!--" is in the list because cmark puts a comment where it omits raw HTML, so text lost
      // that way is noticed too.
      for (const char* markup : {"<a ", "<img", "<em>", "<code>", "<del>", "<!--", "<http", "<br"})
        EXPECT_EQ(shown->find(markup), std::string::npos) << markup << "\n" << *shown;
    }
  }
  // Plain words stay as they are written.
  auto plain = input({turn(1, 0, 4, "Sorry, I was muted. Can you hear me now?")}, 120);
  // Guards against escaping too much: a backslash before the full stop or the question mark would
  // make this search fail.
  EXPECT_NE(R::render(plain, "Stem").find(":** Sorry, I was muted. Can you hear me now?"), std::string::npos);
}

}  // namespace
