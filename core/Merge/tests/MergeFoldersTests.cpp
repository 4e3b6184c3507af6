// The checks a merge makes of record folders, its manifest, and tidying its holding folders.
#include <gtest/gtest.h>

#include "core/Merge/MergeFolders.hpp"
#include "core/Merge/MergeManifest.hpp"
#include "core/Merge/tests/MergeFixtures.hpp"

namespace tallowmere {
namespace {

using namespace mergetest;
using Audio = RecordingDetails::Source;

// Feeds the merge's folder helpers and its manifest small files made by hand and compares the
// answers with fixed results. Each test works in temporary folders that vanish with it, so no
// state passes between tests. Version checks use bare headers from this helper, size checks write
// real details through DetailsStore, and the manifest checks go through one file that is rewritten
// for each text. Expected values are spelled out as numbers, so a changed size rule or format
// version shows here.
std::string envelope(const char* kind, int version) {
  return std::string("{\"formatVersion\": ") + std::to_string(version) + ", \"kind\": \"" + kind +
         "\", \"userID\": \"" + userID().text() + "\"}";
}

TEST(MergeNewerFormat, AnyOfTheThreeDocumentsAboveItsCurrentVersionRefuses) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    bool newer;
  };
  // Each row holds just the files it needs. Results at 5 and 6 mark both sides of the limit, and
  // an empty folder or unparsable details must not count as newer, since neither shows a version.
  const Case cases[] = {
      {"details at 10", {{"details.json", envelope("recording-details", 10)}}, true},
      {"details at 9, transcript at 5",
       {{"details.json", envelope("recording-details", 9)}, {"record-transcript.json", envelope("transcript", 5)}},
       true},
      {"result at 6", {{"transcription.json", envelope("transcription-result", 6)}}, true},
      {"result at 5", {{"transcription.json", envelope("transcription-result", 5)}}, false},
      {"nothing there", {}, false},
      {"unparsable details, current result",
       {{"details.json", "{not json"}, {"transcription.json", envelope("transcription-result", 5)}},
       false},
  };
  for (const auto& c : cases) {
    TemporaryFolder folder;
    for (const auto& [name, text] : c.files) ASSERT_TRUE(base::files::writeAtomically(folder.path() / name, text));
    EXPECT_EQ(MergeFolders::newerFormat(folder.path()), c.newer) << c.name;
  }
}

TEST(MergeBytesNeeded, JoinedTracksAConversionBufferTheFilesAndATenthMore) {
  struct Case {
    const char* name;
    std::int64_t secondRate;
    std::int64_t needed;
  };
  // In the first row 11,520,000 bytes of samples and 68 more make 11,520,068; a tenth is
  // 1,152,006.8, and the fraction of the sum is dropped. The second row adds 5,760,000 before the
  // tenth is taken.
  const Case cases[] = {
      {"both at 48000", 48'000, 12'672'074},  // 120 s x 48000 x 2 + 68, plus a tenth
      {"one at 16000", 16'000, 19'008'074},   // and 60 s x 48000 x 2 to convert the one
  };
  for (const auto& c : cases) {
    TemporaryFolder root;
    auto a = root.path() / "a";
    auto b = root.path() / "b";
    fs::create_directories(a);
    fs::create_directories(b);
    // No track file is written, so the sizes must follow from the lengths and rates in the
    // details.
    ASSERT_TRUE(DetailsStore::write(details(0, 60, {track(Audio::microphone, 48'000, 60)}), a, userID()));
    ASSERT_TRUE(DetailsStore::write(details(60, 60, {track(Audio::microphone, c.secondRate, 60)}), b, userID()));
    EXPECT_EQ(MergeFolders::bytesNeeded({a, b}), c.needed) << c.name;
  }

  TemporaryFolder root;
  auto withFiles = root.path() / "files";
  // A length of zero and no tracks leave the image and the movie as the sole cost: 500 + 500
  // bytes, then 100 for the tenth.
  auto d = details(0, 0);
  RecordingDetails::Image image;
  image.fileName = "shot.png";
  d.images.push_back(image);
  fs::create_directories(withFiles / "images");
  ASSERT_TRUE(DetailsStore::write(d, withFiles, userID()));
  ASSERT_TRUE(base::files::writeAtomically(withFiles / "images" / "shot.png", std::string(500, 'x')));
  ASSERT_TRUE(base::files::writeAtomically(withFiles / "screen.mp4", std::string(500, 'x')));
  // A folder whose details can't be read adds nothing and doesn't spoil the sum for the others.
  EXPECT_EQ(MergeFolders::bytesNeeded({withFiles, root.path() / "unreadable"}), 1000 + 100);
  EXPECT_EQ(MergeFolders::bytesNeeded({root.path() / "unreadable"}), 0);
}

TEST(MergeHoldingFolders, GoOnlyWhenNothingButTheManifestIsLeft) {
  TemporaryFolder root;
  auto parent = root.path() / MergeFolders::holdingParentName;
  auto kept = parent / "KEPT";
  auto done = parent / "DONE";
  fs::create_directories(kept / "2026-03-04 090000");
  fs::create_directories(done);
  ASSERT_TRUE(base::files::writeAtomically(done / "merge.json", std::string("{}")));
  // A Finder leftover must not keep a finished holding folder alive.
  ASSERT_TRUE(base::files::writeAtomically(done / ".DS_Store", std::string("x")));

  MergeFolders::removeHoldingIfEmpty(kept);
  MergeFolders::removeHoldingIfEmpty(done);
  // DONE is gone, but the shared parent stays because KEPT still holds a source. Once that source
  // is removed below, the same call takes KEPT and the then empty parent too.
  EXPECT_EQ(tree(root.path()), (std::vector<std::string>{".merged-sources", ".merged-sources/KEPT",
                                                         ".merged-sources/KEPT/2026-03-04 090000"}));
  fs::remove_all(kept / "2026-03-04 090000");
  MergeFolders::removeHoldingIfEmpty(kept);
  EXPECT_TRUE(tree(root.path()).empty());
}

TEST(MergeManifestFile, ReadsBackWhatWasWrittenAndRefusesAnyMergedNameButOnePlainFileName) {
  TemporaryFolder folder;
  auto file = folder.path() / "merge.json";
  MergeManifest manifest{base::UUID::random(), "2026-03-04 090000 2", {base::UUID::random(), base::UUID::random()}};
  ASSERT_TRUE(manifest.write(file));
  EXPECT_EQ(MergeManifest::read(file), manifest);
  // A manifest starts out uncommitted unless told otherwise, and that survives the round trip.
  EXPECT_FALSE(MergeManifest::read(file)->committed);

  struct Case {
    const char* name;
    std::string text;
  };
  auto id = base::UUID::random().text();
  // Each row spoils one thing, so a refusal can be traced to it. In "no sources" the key itself is
  // absent; an empty list is accepted further down.
  const Case refused[] = {
      {"a parent", R"({"mergedID":")" + id + R"(","mergedFolderName":"..","sourceIDs":[]})"},
      {"a path", R"({"mergedID":")" + id + R"(","mergedFolderName":"../../home","sourceIDs":[]})"},
      {"empty", R"({"mergedID":")" + id + R"(","mergedFolderName":"","sourceIDs":[]})"},
      {"no sources", R"({"mergedID":")" + id + R"(","mergedFolderName":"a"})"},
      {"no UUID", R"({"mergedID":"nine","mergedFolderName":"a","sourceIDs":[]})"},
      {"not JSON", "merge"},
  };
  for (const auto& c : refused) {
    ASSERT_TRUE(base::files::writeAtomically(file, c.text));
    EXPECT_FALSE(MergeManifest::read(file)) << c.name;
  }
  // Key order doesn't matter and an unknown key is ignored, while a stored commit flag is read
  // back.
  ASSERT_TRUE(base::files::writeAtomically(
      file, R"({"sourceIDs":[],"extra":1,"mergedFolderName":"a","mergedID":")" + id + R"(","committed":true})"));
  ASSERT_TRUE(MergeManifest::read(file));
  EXPECT_TRUE(MergeManifest::read(file)->committed);
}

}  // namespace
}  // namespace tallowmere
