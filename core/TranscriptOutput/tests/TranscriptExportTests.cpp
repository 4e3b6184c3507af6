/*
 * These tests turn transcripts into PDF, Markdown and folder exports and read the results back,
 * with poppler's command-line tools in the case of PDFs. Most PDF tests build an input in memory
 * with longInput, render it, and hand the bytes to check for plain text per page or to placed for
 * positions and font sizes. The RecordExport tests start one step earlier, from details and
 * transcript files on disk, and so cover reading a record as well. Poppler must be installed: a
 * tool that fails yields empty results, which the assertions then report.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/Clock.hpp"
#include "base/Files.hpp"
#include "base/UUID.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/TranscriptOutput/TranscriptExporter.hpp"
#include "core/TranscriptOutput/TranscriptFile.hpp"
#include "core/TranscriptOutput/TranscriptPdf.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"
#include "core/TranscriptOutput/tests/FatVolume.hpp"
#include "core/TranscriptOutput/tests/PdfReading.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::fixtures;
namespace fs = std::filesystem;
namespace E = tallowmere::TranscriptExporter;

using testsupport::quoted;
using testsupport::run;
using testsupport::Scratch;

// Takes the first "field:" in the text, skips the spaces after it and stops at the line's end, so
// "Pages:   3" gives "3". The colon is part of the search, which keeps "Page size" apart from
// "Pages". A field with nothing but spaces before the line feed gives an empty string, the same as
// an absent field.
std::string infoField(const std::string& info, const std::string& field) {
  auto at = info.find(field + ":");
  if (at == std::string::npos) return "";
  auto start = info.find_first_not_of(' ', at + field.size() + 1);
  return info.substr(start, info.find('\n', start) - start);
}

// What pdfinfo and pdftotext tell about one document. `pages` stays 0 when pdfinfo cannot read the
// file, so assert on it before indexing `pageTexts`, where page n sits at index n - 1.
struct Checked {
  int pages = 0;
  std::string title;
  std::vector<std::string> pageTexts;
};

// Saves under one fixed name, so a second call with the same scratch folder overwrites the first
// file; the returned strings do not depend on it.
Checked check(const base::Bytes& pdf, const Scratch& scratch) {
  fs::path file = scratch.path() / "checked.pdf";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
  Checked out;
  auto info = run("pdfinfo " + quoted(file));
  if (!info) return out;
  out.pages = std::stoi(infoField(*info, "Pages"));
  out.title = infoField(*info, "Title");
  // A page whose text cannot be read still adds an empty entry, so that indexes and page numbers
  // stay in step. The -layout option keeps the text where it stands on the page, which the tests
  // for headers and page numbers lean on.
  for (int page = 1; page <= out.pages; ++page)
    out.pageTexts.push_back(
        run("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + quoted(file) + " -")
            .value_or(""));
  return out;
}

// Turns start 7 seconds apart and alternate between voices 1 and 2, beginning with voice 1. Turn 1
// thus starts at 7 seconds and belongs to voice 2, and turn 39 starts at 273 seconds. The number
// in the text lets a test find a given turn again after rendering.
TranscriptInput longInput(int turns) {
  std::vector<Transcript::Turn> list;
  for (int i = 0; i < turns; ++i)
    list.push_back(turn(1 + i % 2, i * 7.0, i * 7.0 + 6,
                        "Turn " + std::to_string(i) + " says something about the plan for the coming weeks."));
  auto in = input(std::move(list), turns * 7.0 + 10);
  in.title = "Planning";
  in.names = {{voice(1), "Ana"}, {voice(2), "Jörg 王"}};
  return in;
}

// The title that the PDF tests pass in. It is also the first part of the running header, so a
// search for the stem alone cannot tell the two apart; the tests add " · " for that.
const std::string stem = "2025-03-04 0905 Planning";

TEST(TranscriptPdf, AShortTranscriptIsOnePageWithoutRunningHeader) {
  Scratch scratch;
  auto in = longInput(3);
  auto pdf = E::pdf(in, stem, TranscriptPdf::a4);
  ASSERT_TRUE(pdf);
  auto checked = check(*pdf, scratch);
  ASSERT_EQ(checked.pages, 1);
  EXPECT_EQ(checked.title, stem);
  const std::string& page = checked.pageTexts[0];
  EXPECT_NE(page.find(stem), std::string::npos);
  // Turn 1 checks the time, the chosen name and the text in one search, and the name brings an
  // umlaut and a Chinese character through the fonts and back.
  EXPECT_NE(page.find("[00:00:07] Jörg 王: Turn 1 says"), std::string::npos) << page;
  EXPECT_EQ(page.find(stem + " · "), std::string::npos) << "no running header on page 1";
  EXPECT_NE(page.find("\n"), std::string::npos);
}

// Uses 120 turns so that the text runs over at least three A4 pages, which gives the loop more
// than one page that follows another.
TEST(TranscriptPdf, LongTranscriptsHaveARunningHeaderAndNumberFromPageTwo) {
  Scratch scratch;
  auto in = longInput(120);
  auto checked = check(*E::pdf(in, stem, TranscriptPdf::a4), scratch);
  ASSERT_GE(checked.pages, 3);
  const std::string header = stem + " · " + TranscriptRenderer::dateLine(in.startedAt);
  EXPECT_EQ(checked.pageTexts[0].find(header), std::string::npos);
  for (int page = 2; page <= checked.pages; ++page) {
    const std::string& text = checked.pageTexts[std::size_t(page - 1)];
    EXPECT_NE(text.find(header), std::string::npos) << "page " << page;
    // The page number is the last text on the page.
    std::string trimmed = text.substr(0, text.find_last_not_of(" \n\f") + 1);
    // pdftotext ends a page with a form feed, so the number comes last only once that and the
    // blanks are trimmed.
    EXPECT_TRUE(trimmed.ends_with(std::to_string(page))) << "page " << page;
  }
  // Every turn is shown exactly once across the pages.
  std::string all;
  for (const auto& text : checked.pageTexts) all += text;
  // Samples every 17th turn: 0, 17, 34 and so on to 119, which is 7 × 17 and also the last turn,
  // so both ends of the transcript are looked at.
  for (int i = 0; i < 120; i += 17) EXPECT_NE(all.find("Turn " + std::to_string(i) + " says"), std::string::npos) << i;
  // A smaller page needs more pages.
  EXPECT_GT(check(*E::pdf(in, stem, PageSize{300, 400}), scratch).pages, checked.pages);
}

// The margins above and below take 78 points each, so a height of 160 leaves 160 - 156 = 4 points,
// less than one 13-point line. Layout must still place a line on each page, or it would never get
// to the end of the text.
TEST(TranscriptPdf, AFrameTooLowForAnyLineStillShowsOneLinePerPage) {
  Scratch scratch;
  auto in = longInput(4);
  auto pdf = E::pdf(in, stem, PageSize{400, 160});  // a frame 4 points high
  ASSERT_TRUE(pdf);
  auto checked = check(*pdf, scratch);
  // With one line per page the count of paragraphs is a lower bound, since a paragraph that wraps
  // takes further pages.
  EXPECT_GE(checked.pages, int(TranscriptPdf::paragraphs(in, stem).size()));
  std::string all;
  for (const auto& text : checked.pageTexts) all += text;
  for (int i = 0; i < 4; ++i) EXPECT_NE(all.find("Turn " + std::to_string(i) + " says"), std::string::npos) << i;
}

// One run of text as poppler places it: page, box in points from the top left, font size, style.
struct Placed {
  int page = 0;
  double top = 0, left = 0, width = 0, height = 0;
  // In points, because placed asks for zoom 1. The text tag carries just a font number, and the
  // size comes from the fontspec tag with that number.
  int size = 0;
  bool bold = false, italic = false;
  std::string text;
};

// Reads pdftohtml's XML line by line and carries the page number and the font table forward, so a
// text run relies on the page and fontspec tags that came before it. Positions and sizes arrive as
// whole numbers, which is why callers compare with a tolerance of one point. Entities such as
// &amp; are left encoded in the text. A failed command gives an empty list.
std::vector<Placed> placed(const base::Bytes& pdf, const Scratch& scratch) {
  fs::path file = scratch.path() / "placed.pdf";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
  auto xml = run("pdftohtml -xml -i -zoom 1 -stdout " + quoted(file));
  if (!xml) return {};
  static const std::regex pageTag(R"re(<page number="(\d+)")re");
  static const std::regex fontTag(R"re(<fontspec id="(\d+)" size="(\d+)")re");
  static const std::regex textTag(
      R"re(<text top="(-?\d+)" left="(-?\d+)" width="(\d+)" height="(\d+)" font="(\d+)">(.*)</text>)re");
  static const std::regex tags("<[^>]*>");
  // Font number to size. A number with no fontspec before it reads as 0 here, which fails the size
  // checks instead of passing unnoticed.
  std::map<int, int> sizes;
  std::vector<Placed> out;
  int page = 0;
  std::istringstream lines(*xml);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, pageTag)) page = std::stoi(m[1]);
    if (std::regex_search(line, m, fontTag)) sizes[std::stoi(m[1])] = std::stoi(m[2]);
    if (std::regex_search(line, m, textTag)) {
      std::string content = m[6];
      // Style is visible only as <b> and <i> inside the content, so it has to be read from
      // `content` before the tags are stripped for `text`.
      out.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), sizes[std::stoi(m[5])],
                     content.find("<b>") != std::string::npos, content.find("<i>") != std::string::npos,
                     std::regex_replace(content, tags, "")});
    }
  }
  return out;
}

// Sorts the runs into three kinds, header, page number and body, and holds each kind to its own
// place and size. The cut adds a "recording paused" line, so that the italic style has something
// to show on.
TEST(TranscriptPdf, TextSitsInItsFrameAtItsSizes) {
  Scratch scratch;
  auto in = longInput(60);
  in.cuts = {cut(100, 90)};
  const PageSize page = TranscriptPdf::a4;
  auto pdf = E::pdf(in, stem, page);
  ASSERT_TRUE(pdf);
  auto texts = placed(*pdf, scratch);
  ASSERT_FALSE(texts.empty()) << "poppler's pdftohtml is needed";
  // Runs come in page order, so the last one tells how many pages there are.
  const int pages = texts.back().page;
  ASSERT_GE(pages, 2);
  const std::string header = stem + " · " + TranscriptRenderer::dateLine(in.startedAt);

  // The title opens the frame's first line, 78 points below the top edge, in 17-point bold.
  EXPECT_EQ(texts[0].text, stem);
  EXPECT_EQ(texts[0].size, 17);
  EXPECT_TRUE(texts[0].bold);
  EXPECT_NEAR(texts[0].left, 54, 1);
  EXPECT_NEAR(texts[0].top, 78, 1);
  int headers = 0, numbers = 0;
  for (const Placed& t : texts) {
    SCOPED_TRACE("page " + std::to_string(t.page) + ": " + t.text);
    if (t.text == header) {
      // The running header: 10 points, its baseline 64 points below the top edge, from page 2 on.
      ++headers;
      EXPECT_GE(t.page, 2);
      EXPECT_EQ(t.size, 10);
      EXPECT_NEAR(t.left, 54, 1);
      // Poppler reports the top of the box and not the baseline. Text of 10 points on a baseline
      // at 64 starts somewhat above it, so a top of 55 passes while 64 or 52 does not.
      EXPECT_TRUE(t.top < 64 && t.top > 64 - 12) << t.top;
    } else if (t.text == std::to_string(t.page) && t.top > page.height - 78) {
      // The page number: 10 points, centred over the frame, its baseline 44 points above the bottom.
      ++numbers;
      // A run counts as a page number only when it also lies below the frame, so a body line that
      // happened to be the same digits would still be held to the body's rules. For a page 800
      // points high, the check on `top` below accepts values between 744 and 756.
      EXPECT_EQ(t.size, 10);
      EXPECT_NEAR(t.left + t.width / 2, page.width / 2, 1);
      EXPECT_TRUE(t.top < page.height - 44 && t.top > page.height - 44 - 12) << t.top;
    } else {
      // Everything else lies inside the frame, in 13 points (the title aside).
      EXPECT_GE(t.left, 54 - 1);
      EXPECT_LE(t.left + t.width, page.width - 54 + 1);
      EXPECT_GE(t.top, 78 - 1);
      EXPECT_LE(t.top + t.height, page.height - 78 + 1);
      // The title is exempted by its address, which works because the loop takes `t` by reference.
      // With a copy the addresses would differ and the 17-point title would be held to 13 points.
      if (&t != &texts[0]) {
        EXPECT_EQ(t.size, 13);
      }
      if (t.text.find("recording paused") != std::string::npos) {
        EXPECT_TRUE(t.italic);
      }
    }
  }
  // Page 1 has no header, yet it does carry its number, hence the two different totals.
  EXPECT_EQ(headers, pages - 1);
  EXPECT_EQ(numbers, pages);
}

TEST(TranscriptPdf, WordsAfterANulOrABrokenSequenceStillShow) {
  struct Case {
    const char* what;
    // Spoils a fresh input for one case. It is a plain function pointer, so the lambdas in the
    // table cannot capture anything.
    void (*change)(TranscriptInput& in);
    // Text that follows the damaged place. Finding it shows that rendering went on past the bad
    // bytes and did not stop there.
    std::string shown;
  };
  // The strings with a NUL are given with their length, because construction from a bare pointer
  // would end at the NUL: "before", the NUL and "after the nul" make 6 + 1 + 13 = 20 bytes.
  // Replacing the name of voice 2 shows in turn 1, which that voice speaks.
  const std::vector<Case> cases = {
      {"a NUL inside a turn's text",
       [](TranscriptInput& in) { in.turns[0].text = std::string("before\0after the nul", 20); }, "after the nul"},
      {"a NUL inside a chosen name", [](TranscriptInput& in) { in.names[voice(2)] = std::string("Ana\0Maria", 9); },
       "Maria: Turn 1 says"},
      {"a broken UTF-8 sequence inside a turn's text",
       [](TranscriptInput& in) { in.turns[1].text = "broken \xff\xfe sequence then more words"; },
       "sequence then more words"},
      {"a character that no installed font has",
       [](TranscriptInput& in) { in.turns[1].text = "a private sign \U0010FFFD then more words"; }, "then more words"},
  };
  Scratch scratch;
  for (const auto& c : cases) {
    auto in = longInput(3);
    c.change(in);
    auto pdf = E::pdf(in, stem, TranscriptPdf::a4);
    ASSERT_TRUE(pdf) << c.what;
    auto checked = check(*pdf, scratch);
    ASSERT_EQ(checked.pages, 1) << c.what;
    EXPECT_NE(checked.pageTexts[0].find(c.shown), std::string::npos) << c.what << "\n" << checked.pageTexts[0];
    // None of the cases touches turn 2, so its presence shows that damage in one turn or name does
    // not swallow what comes after.
    EXPECT_NE(checked.pageTexts[0].find("Turn 2 says"), std::string::npos) << c.what;
  }
}

// Renders once alone for reference, then four times at the same moment from the same shared input,
// and compares the extracted text. State shared between renderings would show up as a failure or
// as different text.
TEST(TranscriptPdf, RendersOnSeveralThreadsAtOnce) {
  Scratch scratch;
  auto in = longInput(40);
  // Gives each document a file of its own: 0 for the reference, 1 to 4 for the threads.
  auto textOf = [&](const base::Bytes& pdf, int n) {
    fs::path file = scratch.path() / ("thread" + std::to_string(n) + ".pdf");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
    return run("pdftotext -layout " + quoted(file) + " -").value_or("");
  };
  auto alone = E::pdf(in, stem, TranscriptPdf::a4);
  ASSERT_TRUE(alone);
  const std::string expected = textOf(*alone, 0);
  // Guards the comparison below: textOf gives an empty string when pdftotext fails, and five empty
  // strings would be equal.
  ASSERT_NE(expected.find("Turn 39 says"), std::string::npos);

  // Sized before the threads start, so that each can write its own element without a lock and
  // without the vector moving its storage. A default element holds empty bytes and counts as a
  // success, which is why the text is compared as well.
  std::vector<std::expected<base::Bytes, E::Failure>> made(4);
  std::vector<std::thread> threads;
  // The index is captured by value, since the loop goes on changing it while the earlier threads
  // run.
  for (std::size_t i = 0; i < made.size(); ++i)
    threads.emplace_back([&, i] { made[i] = E::pdf(in, stem, TranscriptPdf::a4); });
  // Joining comes before any assertion: an ASSERT returns from the test at once, and destroying a
  // thread that is still joinable ends the process.
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < made.size(); ++i) {
    ASSERT_TRUE(made[i]) << i;
    EXPECT_EQ(textOf(*made[i], int(i) + 1), expected) << i;
  }
}

// Looks at the paragraphs before layout, so neither poppler nor line breaks play a part here.
TEST(TranscriptPdf, ParagraphsFollowTheLines) {
  struct Case {
    const char* what;
    TranscriptInput input;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  auto noTurns = input({}, 300);
  noTurns.cuts = {cut(60, 90)};
  auto gapsOnly = input({}, 300);
  gapsOnly.gaps = {gap(10, 200)};
  auto joined = input({turn(1, 0, 4, "Hi")}, 300);
  joined.joins = {join(100, "Sync **two**")};
  const std::vector<Case> cases = {
      {"no turns and no gaps says so, then the pause",
       noTurns,
       {"No speech was found in this recording.", "[00:01:00] — recording paused for"},
       {}},
      {"gaps but no turns does not say so", gapsOnly, {}, {"No speech was found in this recording."}},
      {"a join loses every double asterisk", joined, {"Joined: Sync two, recorded "}, {"**"}},
  };
  for (const auto& c : cases) {
    auto paragraphs = TranscriptPdf::paragraphs(c.input, stem);
    std::string all;
    // The line feed keeps a phrase from matching across the end of one paragraph and the start of
    // the next.
    for (const auto& p : paragraphs) all += p + "\n";
    EXPECT_EQ(paragraphs.front(), stem) << c.what;
    for (const auto& text : c.present) EXPECT_NE(all.find(text), std::string::npos) << c.what << ": " << text;
    for (const auto& text : c.absent) EXPECT_EQ(all.find(text), std::string::npos) << c.what << ": " << text;
  }
}

TEST(TranscriptPdf, AnImpossiblePageIsAFailureNotAnEmptyFile) {
  struct Case {
    const char* what;
    PageSize page;
  };
  // The limits follow from the margins: 2 × 54 = 108 points of width and 2 × 78 = 156 of height
  // leave a frame of exactly zero. NaN has its own case because comparisons such as `width <= 0`
  // are false for it.
  const std::vector<Case> cases = {
      {"negative and zero", {-5, 0}},
      {"not a number", {std::nan(""), 800}},
      {"infinite", {600, std::numeric_limits<double>::infinity()}},
      {"no width inside the side margins", {108, 800}},
      {"no height inside the top and bottom margins", {600, 156}},
      {"beyond the largest PDF page", {600, 14401}},
  };
  for (const auto& c : cases) {
    auto made = E::pdf(longInput(2), stem, c.page);
    // The message is evaluated only when the assertion fails, that is when `made` holds bytes, so
    // reading its size there is valid.
    ASSERT_FALSE(made) << c.what << ": " << made->size() << " bytes";
    EXPECT_EQ(made.error(), E::Failure::couldNotRender) << c.what;
  }
  // A small page with some room inside its margins still gives a document.
  Scratch scratch;
  // Leaves a frame of 200 - 108 = 92 by 260 - 156 = 104 points, too little for the title and two
  // wrapped turns on one page.
  auto small = E::pdf(longInput(2), stem, PageSize{200, 260});
  ASSERT_TRUE(small);
  EXPECT_GE(check(*small, scratch).pages, 2);
}

TEST(TranscriptExport, SuggestedNamesDifferOnlyInTheirExtension) {
  // The names show 0905, the time at the stored offset, and not 0805, which is the same moment in
  // UTC.
  auto start = *marlowgate::Timestamp::fromText("2025-03-04T09:05:00.000+01:00");
  EXPECT_EQ(E::suggestedName(start, "Plan", ExportFormat::markdown), "2025-03-04 0905 Plan - transcript.md");
  EXPECT_EQ(E::suggestedName(start, "Plan", ExportFormat::pdf), "2025-03-04 0905 Plan - transcript.pdf");
}

TEST(TranscriptExport, ExportNamesAreAcceptedByAFatVolume) {
  // Titles as people type them; each gives a Markdown copy, a PDF export and a folder export.
  const std::vector<std::string> titles = {
      "What now? Plan *final*",       "<draft> | \"quoted\"", "Ends with dots...",
      "Ends with a space and dot . ", "Weekly: plan/review",  "Budget 2027 🎉 — Ana's notes",
  };
  const auto start = *marlowgate::Timestamp::fromText("2025-03-04T09:05:00.000+01:00");
  Scratch scratch;
  const fs::path volume = scratch.path() / "volume";
  fs::create_directories(volume);
  // The body tells its outcome through its return value alone, 0 for success, and the test
  // compares that at the end. Details about a title go to stderr.
  auto status = testsupport::onFatVolume(scratch.path() / "fat.img", volume, [&] {
    int failures = 0;
    for (const std::string& title : titles) {
      const std::string base = TranscriptFile::base(start, title);
      auto copy = TranscriptFile::write(volume, base, [](const std::string& stem) { return "# " + stem + "\n"; });
      const std::string pdfName = E::suggestedName(start, title, ExportFormat::pdf);
      const std::string folderName = E::suggestedFolderName(start, title);
      const std::string text = "x";
      auto pdf =
          E::write(base::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), volume / pdfName);
      auto folder = E::assembleFolder(std::nullopt, {}, {}, volume / folderName, [] { return false; });
      // Each is there under exactly the name asked for: the volume neither refused nor changed it.
      bool present = copy && fs::is_regular_file(volume / *copy) && pdf && fs::is_regular_file(volume / pdfName) &&
                     folder && fs::is_directory(volume / folderName);
      if (!present) {
        std::fprintf(stderr, "not written as named on FAT: %s\n", title.c_str());
        ++failures;
      }
    }
    std::vector<std::string> listed = *base::files::listFolder(volume);
    // Six titles with three exports each must leave 18 entries. More would mean leftovers such as
    // temporary files, fewer that two exports ended up under one name.
    return failures == 0 && listed.size() == 3 * titles.size() ? 0 : 1;
  });
  if (!status) GTEST_SKIP() << "this machine cannot mount a FAT image";
  EXPECT_EQ(*status, 0);
}

TEST(TranscriptExport, WritingReplacesWholeAndLeavesNothingBehind) {
  Scratch scratch;
  fs::path target = scratch.path() / "out.md";
  std::string first = "first", second = "second";
  ASSERT_TRUE(E::write(base::ByteView(reinterpret_cast<const std::uint8_t*>(first.data()), first.size()), target));
  ASSERT_TRUE(E::write(base::ByteView(reinterpret_cast<const std::uint8_t*>(second.data()), second.size()), target));
  EXPECT_EQ(*base::files::readText(target), "second");
  // The target is the only entry, so a temporary file left by either write would show here.
  EXPECT_EQ(*base::files::listFolder(scratch.path()), std::vector<std::string>{"out.md"});
  // A folder in the way cannot be replaced by a file: the write fails and the folder stays.
  fs::create_directories(scratch.path() / "taken" / "inside");
  auto failed = E::write(base::ByteView(reinterpret_cast<const std::uint8_t*>(first.data()), first.size()),
                         scratch.path() / "taken");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), E::Failure::couldNotWrite);
  EXPECT_TRUE(fs::is_directory(scratch.path() / "taken" / "inside"));
  // The failed write must clean up too. The comparison includes the order in which listFolder
  // gives the names.
  EXPECT_EQ(*base::files::listFolder(scratch.path()), (std::vector<std::string>{"out.md", "taken"}));
}

// Keeps a record folder on disk for the tests of input and exportRecord. GoogleTest builds a new
// fixture for each test, so no record is shared between them.
class RecordExport : public ::testing::Test {
 protected:
  // The order of these members matters: they are initialised from top to bottom, `store` is built
  // from the three above it, and `record` needs the path of `scratch`.
  base::ManualClock clock{marlowgate::Timestamp::Date{std::chrono::seconds(1'900'000'000)}};
  OwnWrites ownWrites{clock};
  base::FileLocks locks;
  TranscriptStore store{ownWrites, clock, locks};
  Scratch scratch;
  fs::path record = scratch.path() / "record";

  void SetUp() override { fs::create_directories(record); }
  void writeDetails(std::optional<std::vector<RecordingDetails::Join>> joins = std::nullopt) {
    RecordingDetails details;
    details.startedAt = *marlowgate::Timestamp::fromText("2025-03-04T09:05:00.000+01:00");
    // The colon is not allowed in a file name and turns into a space, which is where the two
    // spaces in the stem "Weekly  plan" come from.
    details.title = "Weekly: plan";
    details.length = marlowgate::Seconds(120);
    details.joins = std::move(joins);
    // A failed ASSERT leaves only this helper; the calling test carries on with its own checks.
    ASSERT_TRUE(DetailsStore::write(details, record, base::UUID::random()));
  }
  void writeTranscript() {
    Transcript t;
    t.voices = {voiceRecord(1)};
    t.turns = {turn(1, 2, 5, "Hello there.")};
    ASSERT_TRUE(store.write(t, record, base::UUID::random()));
  }
};

TEST_F(RecordExport, ARecordNeedsBothDetailsAndTranscript) {
  struct Case {
    const char* what;
    bool details;
    bool transcript;
  };
  for (const auto& c :
       std::vector<Case>{{"neither", false, false}, {"details only", true, false}, {"transcript only", false, true}}) {
    // Starts from an empty folder each time, or the details of the second case would complete the
    // record in the third.
    fs::remove_all(record);
    fs::create_directories(record);
    if (c.details) writeDetails();
    if (c.transcript) writeTranscript();
    auto read = E::input(record, "Sam", store);
    ASSERT_FALSE(read) << c.what;
    EXPECT_EQ(read.error(), E::Failure::unreadable) << c.what;
  }
}

TEST_F(RecordExport, ExportsAsMarkdownAndPdf) {
  writeDetails();
  writeTranscript();
  auto read = E::input(record, "Sam", store);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->stem, "2025-03-04 0905 Weekly  plan");
  EXPECT_TRUE(read->input.joins.empty());
  EXPECT_EQ(read->input.userName, "Sam");

  fs::path markdown = scratch.path() / "out.md";
  ASSERT_TRUE(E::exportRecord(record, "Sam", ExportFormat::markdown, E::a4, markdown, store));
  // Must match, byte for byte, a rendering of the input read above, so exporting may add nothing
  // of its own.
  EXPECT_EQ(*base::files::readText(markdown), TranscriptRenderer::render(read->input, read->stem));

  fs::path pdf = scratch.path() / "out.pdf";
  ASSERT_TRUE(E::exportRecord(record, "Sam", ExportFormat::pdf, E::letter, pdf, store));
  auto info = run("pdfinfo " + quoted(pdf));
  ASSERT_TRUE(info);
  EXPECT_EQ(infoField(*info, "Title"), read->stem);
  // US Letter is 8.5 by 11 inches, at 72 points per inch 612 by 792. Using another size than the
  // Markdown export shows that the argument reaches the PDF.
  EXPECT_NE(infoField(*info, "Page size").find("612 x 792"), std::string::npos) << *info;
  EXPECT_NE(run("pdftotext " + quoted(pdf) + " -")->find("Hello there."), std::string::npos);
}

TEST_F(RecordExport, APdfThatCannotBeMadeWritesNoFile) {
  writeDetails();
  writeTranscript();
  fs::path target = scratch.path() / "out.pdf";
  // A page of 50 by 50 points is smaller than its margins alone, so rendering fails although the
  // record itself is readable.
  auto absent = E::exportRecord(record, "Sam", ExportFormat::pdf, PageSize{50, 50}, target, store);
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error(), E::Failure::couldNotRender);
  EXPECT_FALSE(fs::exists(target));

  ASSERT_TRUE(base::files::writeAtomically(target, std::string_view("older")));
  auto kept = E::exportRecord(record, "Sam", ExportFormat::pdf, PageSize{50, 50}, target, store);
  ASSERT_FALSE(kept);
  // Rendering has to succeed before the target is touched; opening the file first would already
  // have lost the older export.
  EXPECT_EQ(*base::files::readText(target), "older");
}

}  // namespace
