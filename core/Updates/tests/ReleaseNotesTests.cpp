/*
 * Checks how release notes are merged, selected by build and kept in a file. The merging test
 * works on values in memory. The file tests each get their own folder and look at both what is
 * read back and what is left on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Updates/ReleaseNotes.hpp"

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
using B = ReleaseNotes::Build;

// Fills in what a test does not care about: entry(12, "old") is build 12, version "v12", on the
// release channel.
B entry(std::int64_t build, std::string notes = "", std::string channel = "release") {
  return {build, "v" + std::to_string(build), "2026-03-04", std::move(channel), std::move(notes)};
}

// Reduces entries to their build numbers, so order and duplicates can be compared in one line.
std::vector<std::int64_t> numbers(const std::vector<B>& builds) {
  std::vector<std::int64_t> all;
  for (const auto& b : builds) all.push_back(b.build);
  return all;
}

TEST(ReleaseNotesMerging, GivenEntriesReplaceStoredOnesAndEverythingIsSortedNewestFirst) {
  const ReleaseNotes stored{{entry(13), entry(12, "old")}};
  // Build 12 is in both lists and takes the given notes, 13 is only stored and 14 only given,
  // which makes 14, 13, 12.
  const auto merged = stored.merging({entry(12, "new"), entry(14)});
  EXPECT_EQ(numbers(merged.builds), (std::vector<std::int64_t>{14, 13, 12}));
  EXPECT_EQ(merged.builds[2].notes, "new");

  const ReleaseNotes twice{{entry(5, "first"), entry(9), entry(5, "second")}};
  // Merging nothing still sorts the stored entries and drops the repeated build 5.
  const auto tidied = twice.merging({});
  EXPECT_EQ(numbers(tidied.builds), (std::vector<std::int64_t>{9, 5}));
  EXPECT_EQ(tidied.builds[1].notes, "first") << "of two stored, the first";
  // Both given entries beat the two stored ones. Index 1 is build 5, as 9 sorts before it.
  EXPECT_EQ(twice.merging({entry(5, "a"), entry(5, "b")}).builds[1].notes, "b") << "of two given, the later";

  // The two selections split the list at 13 without overlap: newer() leaves 13 out and
  // installedAndEarlier() includes it.
  const ReleaseNotes three{{entry(14), entry(13), entry(12)}};
  EXPECT_EQ(numbers(three.newer(13)), (std::vector<std::int64_t>{14}));
  EXPECT_EQ(numbers(three.installedAndEarlier(13)), (std::vector<std::int64_t>{13, 12}));
  const ReleaseNotes betas{{entry(7, "", "Beta"), entry(8, "", "beta")}};
  EXPECT_FALSE(betas.isBeta(7)) << "the channel is compared exactly";
  EXPECT_TRUE(betas.isBeta(8));
  // A build with no entry counts as not beta.
  EXPECT_FALSE(betas.isBeta(9));
}

class ReleaseNotesFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random name keeps tests that run at the same time out of each other's files.
    folder = fs::temp_directory_path() / ("release-notes-" + base::UUID::random().text());
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next read. Any earlier content is replaced.
  void put(const std::string& text) { std::ofstream(folder / ReleaseNotes::fileName) << text; }
  std::string contents() const {
    std::ifstream in(folder / ReleaseNotes::fileName);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path folder;
  base::UUID user = base::UUID::random();
};

TEST_F(ReleaseNotesFileTest, WrittenNotesReadBackAndEveryUnreadableFileReadsAsEmpty) {
  EXPECT_TRUE(ReleaseNotes::read(folder).builds.empty()) << "missing";
  const ReleaseNotes notes{{entry(14, "**bold**"), entry(12)}};
  notes.write(folder, user);
  EXPECT_EQ(ReleaseNotes::read(folder), notes);

  // A complete entry, so the rows that use it are refused for their kind or version and not for
  // the entry.
  const std::string entryText = R"({"build": 3, "version": "1", "date": "", "channel": "release", "notes": ""})";
  struct Case {
    const char* name;
    std::string text;
  };
  for (const auto& c : std::vector<Case>{
           {"another kind", R"({"formatVersion": 1, "kind": "transcript", "userID": ")" + user.text() +
                                R"(", "builds": [)" + entryText + "]}"},
           {"a newer version", R"({"formatVersion": 2, "kind": "release-notes", "userID": ")" + user.text() +
                                   R"(", "builds": [)" + entryText + "]}"},
           {"an entry without notes",
            R"({"formatVersion": 1, "kind": "release-notes", "userID": ")" + user.text() +
                R"(", "builds": [{"build": 3, "version": "1", "date": "", "channel": "release"}]})"},
           {"not JSON", "{"},
       }) {
    put(c.text);
    EXPECT_TRUE(ReleaseNotes::read(folder).builds.empty()) << c.name;
  }
  // Its list is empty while the notes written next hold two entries, so an overwrite would show in
  // the comparison of the contents.
  const std::string newer =
      R"({"formatVersion": 2, "kind": "release-notes", "userID": ")" + user.text() + R"(", "builds": []})";
  put(newer);
  notes.write(folder, user);
  EXPECT_EQ(contents(), newer) << "a newer file is never replaced";
}

}  // namespace
}  // namespace tallowmere
