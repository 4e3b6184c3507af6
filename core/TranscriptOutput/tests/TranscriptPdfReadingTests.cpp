// The PDF of a transcript read as the person receiving it reads it: its faces, the direction of
// its lines, its running header, emoji, and the words a search or a copy gets back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Formatting/ElapsedClock.hpp"
#include "core/TranscriptOutput/TranscriptExporter.hpp"
#include "core/TranscriptOutput/TranscriptFile.hpp"
#include "core/TranscriptOutput/TranscriptPdf.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"
#include "core/TranscriptOutput/tests/MeetingFixture.hpp"
#include "core/TranscriptOutput/tests/PdfReading.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::fixtures;
using namespace tallowmere::testsupport;

std::string stemOf(const TranscriptInput& in) { return TranscriptFile::base(in.startedAt, in.title); }

fs::path rendered(const TranscriptInput& in, PageSize page, const Scratch& scratch, const std::string& name) {
  auto pdf = TranscriptPdf::render(in, stemOf(in), page);
  EXPECT_TRUE(pdf) << (pdf ? "" : pdf.error());
  return saved(pdf ? *pdf : base::Bytes{}, scratch.path() / name);
}

std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// A run of text and the face poppler reports for it.
struct Styled {
  std::string text;
  bool bold = false;
  bool italic = false;
};

// The runs of `pdftohtml -xml`: each <text> element split where its bold and italic tags change.
std::vector<Styled> styledRuns(const fs::path& pdf) {
  auto xml = run("pdftohtml -xml -i -stdout " + quoted(pdf));
  std::vector<Styled> out;
  if (!xml) return out;
  static const std::regex textTag(R"re(<text [^>]*>(.*)</text>)re");
  static const std::regex piece(R"re(<(/?)([bi])>|([^<]+))re");
  std::istringstream lines(*xml);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, textTag)) continue;
    const std::string content = m[1];
    bool bold = false, italic = false;
    for (std::sregex_iterator it(content.begin(), content.end(), piece), end; it != end; ++it) {
      const std::smatch& p = *it;
      if (p[2].matched)
        (p[2] == "b" ? bold : italic) = p[1].length() == 0;
      else
        out.push_back({unescapedXml(p[3]), bold, italic});
    }
  }
  return out;
}

TEST(TranscriptPdfReading, LabelsAreBoldAndWhatFollowsThemRegular) {
  Scratch scratch;
  auto in = input({turn(1, 7, 12, "We agreed on the plan for the coming weeks."), turn(2, 20, 24, "Good.")}, 300);
  in.names = {{voice(1), "Ana"}, {voice(2), "Bo"}};
  in.title = "Planning";
  in.cuts = {cut(15, 60)};
  fs::path pdf = rendered(in, TranscriptPdf::a4, scratch, "weights.pdf");

  std::vector<std::string> faces = fonts(pdf);
  EXPECT_NE(std::find(faces.begin(), faces.end(), "DejaVuSans"), faces.end()) << "the regular face is used";
  EXPECT_NE(std::find(faces.begin(), faces.end(), "DejaVuSans-Bold"), faces.end()) << "the bold face is used";

  struct Case {
    const char* what;
    std::string text;
    bool bold;
    bool italic;
  };
  const std::vector<Case> cases = {
      {"the title", stemOf(in), true, false},
      {"a header label", "Attendees:", true, false},
      {"a header value", "Me, Ana, Bo", false, false},
      {"a turn's label", "[00:00:07] Ana:", true, false},
      {"a turn's words", "We agreed on the plan for the coming weeks.", false, false},
      {"a short turn's words", "Good.", false, false},
      {"a pause", "recording paused for 1 min", false, true},
  };
  std::vector<Styled> runs = styledRuns(pdf);
  ASSERT_FALSE(runs.empty()) << "poppler's pdftohtml is needed";
  for (const auto& c : cases) {
    auto found = std::find_if(runs.begin(), runs.end(),
                              [&](const Styled& r) { return r.text.find(c.text) != std::string::npos; });
    ASSERT_NE(found, runs.end()) << c.what;
    EXPECT_EQ(found->bold, c.bold) << c.what << ": " << found->text;
    EXPECT_EQ(found->italic, c.italic) << c.what << ": " << found->text;
  }
}

int codePoints(const std::string& text) {
  return int(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string lineOf(const TranscriptRenderer::Turn& t) {
  return "[" + ElapsedClock::panel(t.start) + "] " + t.speaker + ": " + t.text;
}

// The words a person searching or copying gets from the first pages, lines joined by spaces.
// poppler marks right-to-left runs with embedding characters, which a search passes over.
std::string readBack(const fs::path& pdf, int pages) {
  std::string out;
  for (int page = 1; page <= pages; ++page) out += oneLine(pageText(pdf, page)) + " ";
  for (const char* mark : {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E", "\u200E", "\u200F"})
    for (auto at = out.find(mark); at != std::string::npos; at = out.find(mark))
      out.erase(at, std::string(mark).size());
  return out;
}

TEST(TranscriptPdfReading, ATurnByARightToLeftNameRunsInTheDocumentsDirection) {
  Scratch scratch;
  TranscriptInput in = meeting();
  fs::path pdf = rendered(in, TranscriptPdf::a4, scratch, "meeting.pdf");

  // Read back in order, each of the speaker's turns gives its time, the name, then its words as
  // spoken, also where they wrap onto further lines.
  const std::string text = readBack(pdf, 2);
  int checked = 0;
  for (const auto& t : TranscriptRenderer::turns(in)) {
    if (t.speaker != arabicName || text.find("[" + ElapsedClock::panel(t.start) + "]") == std::string::npos) continue;
    EXPECT_NE(text.find(lineOf(t)), std::string::npos) << lineOf(t);
    ++checked;
  }
  EXPECT_GE(checked, 2);

  // Drawn, a short turn of that speaker starts at the left margin and ends far from the right one.
  auto shortTurn = input({turn(1, 7, 9, "Yes, agreed.")}, 60);
  shortTurn.names = {{voice(1), arabicName}};
  fs::path small = rendered(shortTurn, TranscriptPdf::a4, scratch, "short.pdf");
  auto placedWords = words(small);
  auto agreed = std::find_if(placedWords.begin(), placedWords.end(), [](const Word& w) { return w.text == "agreed."; });
  ASSERT_NE(agreed, placedWords.end());
  auto drawn = picture(small, 1);
  ASSERT_TRUE(drawn) << "poppler's pdftoppm is needed";
  int leftmost = drawn->width, rightmost = -1;
  for (int y = int(agreed->top) + 1; y < int(agreed->bottom); ++y)
    for (int x = 0; x < drawn->width; ++x)
      if (drawn->at(x, y)[0] < 128) {
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
      }
  EXPECT_NEAR(leftmost, 54, 3) << "the time label opens the line at the left margin";
  EXPECT_LT(rightmost, drawn->width - 54 - 150) << "the line does not run to the right margin";
}

TEST(TranscriptPdfReading, ARightToLeftNameReadsBackWhole) {
  struct Case {
    const char* what;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"Arabic letters that join", "محمد"},
      {"Arabic with the lam-alef ligature", arabicName},
      {"Hebrew", "דוד לוי"},
  };
  Scratch scratch;
  for (const auto& c : cases) {
    auto in = input({turn(1, 7, 12, "We agreed on the plan for the coming weeks and the budget.")}, 60);
    in.names = {{voice(1), c.name}};
    in.title = "Planning";
    std::string text = readBack(rendered(in, TranscriptPdf::a4, scratch, "name.pdf"), 1);
    EXPECT_NE(text.find("Attendees: Me, " + c.name), std::string::npos) << c.what << "\n" << text;
    EXPECT_NE(text.find("[00:00:07] " + c.name + ": We agreed"), std::string::npos) << c.what << "\n" << text;
  }
}

TEST(TranscriptPdfReading, TheRunningHeaderFitsBetweenTheMargins) {
  struct Case {
    const char* what;
    PageSize page;
  };
  const std::vector<Case> cases = {{"A4", TranscriptPdf::a4}, {"Letter", TranscriptPdf::letter}};
  Scratch scratch;
  TranscriptInput in = meeting();
  ASSERT_EQ(codePoints(in.title), 120);
  const std::string date = TranscriptRenderer::dateLine(in.startedAt);
  for (const auto& c : cases) {
    auto placedWords = words(rendered(in, c.page, scratch, "header.pdf"));
    ASSERT_FALSE(placedWords.empty()) << c.what;
    const int pages = placedWords.back().page;
    ASSERT_GE(pages, 3) << c.what;
    for (int page = 2; page <= pages; ++page) {
      std::vector<Word> header;
      for (const Word& w : placedWords)
        if (w.page == page && w.bottom < 78) header.push_back(w);
      ASSERT_FALSE(header.empty()) << c.what << " page " << page;
      std::sort(header.begin(), header.end(), [](const Word& a, const Word& b) { return a.left < b.left; });
      std::string text;
      for (const Word& w : header) {
        EXPECT_GE(w.left, 54 - 0.5) << c.what << " page " << page << ": " << w.text;
        EXPECT_LE(w.right, c.page.width - 54 + 0.5) << c.what << " page " << page << ": " << w.text;
        text += (text.empty() ? "" : " ") + w.text;
      }
      EXPECT_TRUE(text.starts_with("2025-03-04 0905 Quarterly roadmap review")) << c.what << ": " << text;
      EXPECT_TRUE(text.ends_with("… · " + date)) << c.what << ": " << text;
    }
  }
}

// Whether some pixel in the box is clearly coloured (not black, white or grey).
bool hasColour(const Picture& drawn, const Word& box) {
  for (int y = std::max(0, int(box.top)); y < std::min(drawn.height, int(box.bottom) + 1); ++y)
    for (int x = std::max(0, int(box.left)); x < std::min(drawn.width, int(box.right) + 1); ++x) {
      const unsigned char* p = drawn.at(x, y);
      if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 60) return true;
    }
  return false;
}

TEST(TranscriptPdfReading, EmojiShowAsEmojiNotAsBoxesOfHexDigits) {
  Scratch scratch;
  TranscriptInput in = meeting();
  in.turns[0].text = "Good morning 👋 let's go 🚀";
  fs::path pdf = rendered(in, TranscriptPdf::a4, scratch, "emoji.pdf");
  const std::string text = pageText(pdf, 1);
  // A glyph the fonts lack shows as a box of its code point's hex digits, which read back as text.
  for (const char* digits : {"1F680", "1F389", "1F44B", "01F"})
    EXPECT_EQ(text.find(digits), std::string::npos) << digits;
  std::vector<std::string> faces = fonts(pdf);
  for (const std::string& face : faces) EXPECT_EQ(face.find("Mono"), std::string::npos) << "a box's digits: " << face;

  // The title's line and the turn's line hold the emoji's colours.
  auto placedWords = words(pdf);
  auto drawn = picture(pdf, 1);
  ASSERT_TRUE(drawn) << "poppler's pdftoppm is needed";
  for (const char* neighbour : {"review", "morning"}) {
    auto word = std::find_if(placedWords.begin(), placedWords.end(),
                             [&](const Word& w) { return w.page == 1 && w.text == neighbour; });
    ASSERT_NE(word, placedWords.end()) << neighbour;
    Word line{1, 54, word->top, drawn->width - 54.0, word->bottom, ""};
    EXPECT_TRUE(hasColour(*drawn, line)) << "no emoji drawn on the line of " << neighbour;
  }
  // The first page as a person sees it, kept beside the tests for the README.
  run("pdftoppm -r 80 -png -singlefile -f 1 -l 1 " + quoted(pdf) + " transcript-pdf-page");
}

}  // namespace
