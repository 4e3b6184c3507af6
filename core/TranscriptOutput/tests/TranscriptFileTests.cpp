/*
 * These tests cover how a title becomes a file name and how a transcript copy is written under it.
 * The first group runs tables of titles through sanitised, base, fileName and stem and needs no
 * disk. The second gives each test a temporary folder and calls write, which looks for a free
 * numbered name and passes the matching stem to a rendering callback. The callbacks record or
 * interfere at that moment, which shows in what order names are checked, text is rendered and
 * files are put in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "base/UUID.hpp"
#include "core/TranscriptOutput/TranscriptFile.hpp"
#include "testsupport/RefusedCall.hpp"

namespace {

using namespace tallowmere;
namespace fs = std::filesystem;

// One row for the two tables of titles below; `what` is printed when the row fails.
struct SanitisingCase {
  const char* what;
  std::string title;
  std::string expected;
};

TEST(TranscriptFile, TitlesBecomeSafeFileNames) {
  // Replacement works on whole characters as a reader sees them, so CR LF gives one space, and a
  // slash with a combining mark goes together with its mark. The ends are trimmed afterwards: "
  // /:/ " is first all spaces and then empty. The literal after \x7f is split because a following
  // c would be read as another hex digit. U+00A0 lies just past the C1 range and stays.
  const std::vector<SanitisingCase> cases = {
      {"separators become spaces", "a/b:c\\d", "a b c d"},
      {"colon and slash each one space", "Weekly: plan/review", "Weekly  plan review"},
      {"line feed becomes a space", "one\ntwo", "one two"},
      {"carriage return and line feed go as one character", "one\r\ntwo", "one two"},
      {"tab and DEL become spaces",
       "a\tb\x7f"
       "c",
       "a b c"},
      {"other control characters become spaces", std::string("a\x01z", 3), "a z"},
      {"C1 control characters become spaces", "a\u0085b\u009fc\u00a0d", "a b c\u00a0d"},
      {"a leading dot goes", ".hidden", "hidden"},
      {"only the first of two leading dots goes", "..x", ".x"},
      {"ends are trimmed, inner runs stay", " \t Team   sync \t", "Team   sync"},
      {"other scripts stay", "Встреча 会議 👩‍👩‍👧", "Встреча 会議 👩‍👩‍👧"},
      {"only separators leave nothing", " /:/ ", ""},
      {"a slash carrying a combining mark goes whole", "a/\u0301b", "a b"},
      {"a colon or backslash carrying a mark goes whole", "a:\u0308b\\\u20ddc", "a b c"},
      {"dot-dot after a marked slash stays in the name", "x/\u0301../\u0301..y", "x .. ..y"},
  };
  for (const auto& c : cases) EXPECT_EQ(TranscriptFile::sanitised(c.title), c.expected) << c.what;
}

// The result is dereferenced unchecked, so `text` must be a valid timestamp with its offset.
marlowgate::Timestamp at(const char* text) { return *marlowgate::Timestamp::fromText(text); }

// Names are written to USB sticks and shared drives as well: the characters their file systems
// refuse become spaces, and a name never ends in a dot or a space.
TEST(TranscriptFile, TitlesBecomeNamesThatOtherFileSystemsAccept) {
  // Refused characters turn into spaces before the end is trimmed: "What? Why*" becomes "What
  // Why" with a trailing space, which then goes. Dots and spaces at the end are removed in any
  // mixture, as "Plan . . " shows.
  const std::vector<SanitisingCase> cases = {
      {"question mark and star", "What? Why*", "What  Why"},
      {"angle brackets and the bar", "<draft>|final", "draft  final"},
      {"double quotes", "The \"new\" plan", "The  new  plan"},
      {"trailing dots go", "Plan...", "Plan"},
      {"trailing dots and spaces go together", "Plan . . ", "Plan"},
      {"a refused character at the end leaves no space", "Why?", "Why"},
      {"inner dots stay", "v1.2 notes", "v1.2 notes"},
      {"only dots leave nothing", "...", ""},
      {"apostrophes, brackets and other scripts stay", "Ana's [draft] (v2) 会議 #3", "Ana's [draft] (v2) 会議 #3"},
  };
  const std::string refused = "<>:\"|?*\\/";
  for (const auto& c : cases) {
    EXPECT_EQ(TranscriptFile::sanitised(c.title), c.expected) << c.what;
    const std::string base = TranscriptFile::base(at("2025-03-04T09:05:00.000+00:00"), c.title);
    EXPECT_EQ(base.find_first_of(refused), std::string::npos) << c.what << ": " << base;
    // The date and time always come first, so `base` is never empty and back() is valid.
    EXPECT_TRUE(base.back() != '.' && base.back() != ' ') << c.what << ": " << base;
  }
  // Nothing of this title survives, so the default takes its place.
  EXPECT_EQ(TranscriptFile::base(at("2025-03-04T09:05:00.000+00:00"), "?*..."), "2025-03-04 0905 Recording");
  // A title cut to fit does not end in a dot either.
  const std::string cut = TranscriptFile::base(at("2025-03-04T09:05:00.000+00:00"), std::string(400, '.') + "x");
  // The final x keeps the 400 dots from being trailing ones at first. Cutting for length removes
  // it and exposes them, so the end has to be trimmed again after the cut.
  EXPECT_NE(cut.back(), '.') << cut;
}

TEST(TranscriptFile, BaseNamesAreTheLocalStartAndTheTitle) {
  struct Case {
    const char* what;
    marlowgate::Timestamp start;
    std::string title;
    std::string expected;
  };
  // Seconds are dropped and not rounded, so 09:05:59 gives 0905. The moment 23:30 at -05:00 is
  // already 1 January in UTC, yet the name keeps 31 December.
  const std::vector<Case> cases = {
      {"small fields are padded, at the stored offset", at("2025-03-04T09:05:59.000+01:00"), "Weekly: plan/review",
       "2025-03-04 0905 Weekly  plan review"},
      {"the offset of the moment decides the day", at("2025-12-31T23:30:00.000-05:00"), "Late", "2025-12-31 2330 Late"},
      {"an empty title is the default", at("2025-11-14T10:45:00.000+00:00"), "", "2025-11-14 1045 Recording"},
      {"a title of separators is the default", at("2025-11-14T10:45:00.000+00:00"), " /:", "2025-11-14 1045 Recording"},
  };
  for (const auto& c : cases) EXPECT_EQ(TranscriptFile::base(c.start, c.title), c.expected) << c.what;
}

TEST(TranscriptFile, LongTitlesAreCutOnACharacterBoundarySoEveryNumberedNameFits) {
  struct Case {
    const char* what;
    std::string title;
  };
  const std::vector<Case> cases = {
      {"ASCII", std::string(400, 'a')},
      {"two-byte letters",
       [] {
         std::string s;
         for (int i = 0; i < 300; ++i) s += "é";
         return s;
       }()},
      {"emoji sequences of many bytes",
       [] {
         std::string s;
         // One family is three emoji of 4 bytes and two joiners of 3, so 18 bytes, and 40 of them
         // make 720, well past the limit.
         for (int i = 0; i < 40; ++i) s += "👩‍👩‍👧";
         return s;
       }()},
  };
  for (const auto& c : cases) {
    std::string b = TranscriptFile::base(at("2025-03-04T09:05:00.000+00:00"), c.title);
    // 9999 gives the longest number suffix, so a base that fits with it fits with the smaller
    // numbers too.
    EXPECT_LE(TranscriptFile::fileName(b, 9999).size(), TranscriptFile::maxNameBytes) << c.what;
    // The lower bound catches a cut that throws away more of the title than it needs to.
    EXPECT_GT(TranscriptFile::fileName(b, 9999).size(), TranscriptFile::maxNameBytes - 12) << c.what;
    // Skips the date, the time and two spaces: "2025-03-04 0905 " is 10 + 1 + 4 + 1 = 16 bytes.
    std::string title = b.substr(16);
    EXPECT_TRUE(c.title.starts_with(title)) << c.what;
    // The cut falls between characters: sanitising the kept part gives it back unchanged.
    EXPECT_EQ(TranscriptFile::sanitised(title), title) << c.what;
  }
  // A family emoji is one character of several code points: the cut never splits it.
  std::string family = "👩‍👩‍👧";
  // Moves the emoji along by one byte per round, so that a limit falling inside its 18 bytes is
  // met at different offsets.
  for (std::size_t pad = 200; pad < 230; ++pad) {
    std::string kept =
        TranscriptFile::base(at("2025-03-04T09:05:00.000+00:00"), std::string(pad, 'x') + family).substr(16);
    // Either the whole emoji is kept or nothing but x remains; a part of it would fail both
    // conditions.
    EXPECT_TRUE(kept == std::string(pad, 'x') + family || kept.find_first_not_of('x') == std::string::npos) << pad;
  }
}

TEST(TranscriptFile, NumberedNamesAndStems) {
  struct Case {
    std::int64_t number;
    std::string expected;
  };
  // Numbers 0 and 1 both mean the bare name, and a visible number starts at 2.
  for (const auto& c : std::vector<Case>{{0, "B - transcript.md"},
                                         {1, "B - transcript.md"},
                                         {2, "B (2) - transcript.md"},
                                         {9999, "B (9999) - transcript.md"}})
    EXPECT_EQ(TranscriptFile::fileName("B", c.number), c.expected) << c.number;
  // The stem keeps the number and loses " - transcript.md". A name without that ending comes back
  // whole, extension included.
  EXPECT_EQ(TranscriptFile::stem("B (2) - transcript.md"), "B (2)");
  EXPECT_EQ(TranscriptFile::stem("notes.md"), "notes.md");
}

// Gives each test an empty folder with a random name, so that runs at the same time do not meet.
class TranscriptFileWriting : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("transcript-file-" + base::UUID::random().text());
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  // The tests compare this list in order; "B (2)" comes before "B -" because "(" sorts before "-".
  std::vector<std::string> names() const { return *base::files::listFolder(folder); }
  fs::path folder;
};

TEST_F(TranscriptFileWriting, ATakenNameIsSkippedAndTheRendererGetsTheNewStem) {
  ASSERT_TRUE(base::files::writeAtomically(folder / "B - transcript.md", std::string_view("old")));
  std::vector<std::string> stems;
  auto written = TranscriptFile::write(folder, "B", [&](const std::string& s) {
    stems.push_back(s);
    return "# " + s + "\n";
  });
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, "B (2) - transcript.md");
  // A single call with the new stem: the taken name is noticed before anything is rendered for it.
  EXPECT_EQ(stems, std::vector<std::string>{"B (2)"});
  EXPECT_EQ(*base::files::readText(folder / "B - transcript.md"), "old");
  EXPECT_EQ(*base::files::readText(folder / *written), "# B (2)\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"B (2) - transcript.md", "B - transcript.md"}));
}

TEST_F(TranscriptFileWriting, ANameTakenWhileRenderingGoesToTheOtherWriter) {
  // Another writer takes the bare name between the check and the move: its file stays as it is,
  // and this write goes on to the next number with a fresh rendering.
  std::vector<std::string> stems;
  auto written = TranscriptFile::write(folder, "B", [&](const std::string& s) {
    // Rendering happens after the name was found free and before the file is moved there, so
    // creating the file from inside the callback hits exactly that gap. It is done on the first
    // call alone; the second must find "B (2)" free.
    if (stems.empty()) {
      EXPECT_TRUE(base::files::writeAtomically(folder / "B - transcript.md", std::string_view("other")));
    }
    stems.push_back(s);
    return "# " + s + "\n";
  });
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, "B (2) - transcript.md");
  // The text contains its own stem, so the first rendering cannot be reused under the second name.
  EXPECT_EQ(stems, (std::vector<std::string>{"B", "B (2)"}));
  EXPECT_EQ(*base::files::readText(folder / "B - transcript.md"), "other");
  EXPECT_EQ(*base::files::readText(folder / *written), "# B (2)\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"B (2) - transcript.md", "B - transcript.md"})) << "no temporary file";
}

TEST_F(TranscriptFileWriting, ATitleWithAMarkedSlashStaysInTheTargetFolder) {
  // A slash that carries a combining mark is one character of two code points; it must still not
  // lead into a folder that happens to be named like the words before it.
  fs::create_directory(folder / "2025-03-04 0905 x");
  auto start = *marlowgate::Timestamp::fromText("2025-03-04T09:05:00.000+00:00");
  auto written =
      TranscriptFile::write(folder, TranscriptFile::base(start, "x/\u0301y"), [](const std::string& s) { return s; });
  ASSERT_TRUE(written);
  EXPECT_EQ(written->find('/'), std::string::npos) << *written;
  EXPECT_TRUE(fs::is_empty(folder / "2025-03-04 0905 x"));
  EXPECT_TRUE(fs::is_regular_file(folder / *written));
}

TEST_F(TranscriptFileWriting, AFolderOfTheNameCountsAsTaken) {
  // Anything that exists under the name blocks it, not just a regular file.
  fs::create_directory(folder / "B - transcript.md");
  auto written = TranscriptFile::write(folder, "B", [](const std::string& s) { return s; });
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, "B (2) - transcript.md");
}

TEST_F(TranscriptFileWriting, WhenEveryNumberIsTakenNothingChanges) {
  // Fills the names 1 to 9999, which is as far as write goes in its search.
  for (int n = 1; n <= 9999; ++n) std::ofstream(folder / TranscriptFile::fileName("B", n)) << "x";
  auto before = names();
  bool rendered = false;
  auto written = TranscriptFile::write(folder, "B", [&](const std::string& s) {
    rendered = true;
    return s;
  });
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), TranscriptFile::WriteFailure::couldNotWrite);
  // With no free name there is no stem to render for, so the callback must not run.
  EXPECT_FALSE(rendered);
  EXPECT_EQ(names(), before);
}

TEST_F(TranscriptFileWriting, AMissingFolderFailsWithoutLeavingAnything) {
  auto written = TranscriptFile::write(folder / "missing", "B", [](const std::string& s) { return s; });
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), TranscriptFile::WriteFailure::couldNotWrite);
  // The missing folder is not created on the way, or it would be listed here.
  EXPECT_TRUE(names().empty());
}

TEST_F(TranscriptFileWriting, ACopyWhoseFolderCannotBeFlushedIsReportedNotWritten) {
  // Starts out holding an empty name, which counts as a success, so it says nothing until write
  // has run.
  std::expected<std::string, TranscriptFile::WriteFailure> written;
  bool refused = false;
  if (!testsupport::onAThreadRefusing(testsupport::folderOpens(), [&] {
        // Writes only when the refusal really works on this thread. The ASSERT on `refused` below
        // therefore has to come before the one on `written`.
        if ((refused = testsupport::folderOpensAreRefused()))
          written = TranscriptFile::write(folder, "B", [](const std::string& s) { return s; });
      }))
    GTEST_SKIP() << "this kernel takes no system call filters";
  ASSERT_TRUE(refused) << "the folder filter is not in effect";
  ASSERT_FALSE(written) << "a power cut may still lose the copy's name: the caller must hear of it";
  EXPECT_EQ(written.error(), TranscriptFile::WriteFailure::couldNotWrite);
}

}  // namespace
