/*
 * Checks when the cache of facts about a file reads the file and when it answers from what it
 * already has. Each test writes one file, asks for its facts and compares readCount, which only
 * grows, so every expected number includes the reads before it. An answer can come from the
 * cache's own map, which keep({}) empties, or from a Seen that the caller holds and passes back
 * in. The order of the steps matters, since each starts from the file and the entries the last one
 * left.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "core/Sync/FileFactsCache.hpp"
#include "core/Sync/tests/SyncEngineFixture.hpp"

namespace tallowmere::synctest {
namespace {

// Each test has a folder and an empty cache of its own, so read counts start at zero.
class FileFactsCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the folder's name in place of the X characters.
    char pattern[] = "/tmp/tallowmere-facts-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  void put(std::string_view text) { ASSERT_TRUE(base::files::writeAtomically(file(), text)); }
  std::filesystem::path file() const { return folder_ / "details.json"; }

  std::filesystem::path folder_;
  FileFactsCache cache_;
};

TEST_F(FileFactsCacheTest, AnUnchangedFileIsNotReadAgainAndAChangedStampIsSeen) {
  put(R"({"kind": "k", "formatVersion": 2, "updatedAt": "u1"})");
  // The first ask makes the one read; the second, with the file untouched, adds none.
  ASSERT_EQ(cache_.facts(file(), FileFacts::Role::transcript)->updatedAt, "u1");
  ASSERT_TRUE(cache_.facts(file(), FileFacts::Role::transcript));
  EXPECT_EQ(cache_.readCount(), 1);

  // Replaced by a rename with the same size: a new inode, so it is read again.
  put(R"({"kind": "k", "formatVersion": 2, "updatedAt": "u2"})");
  EXPECT_EQ(cache_.facts(file(), FileFacts::Role::transcript)->updatedAt, "u2");
  EXPECT_EQ(cache_.readCount(), 2);

  // A file without a head is cached as such.
  put("not json");
  EXPECT_FALSE(cache_.facts(file(), FileFacts::Role::transcript));
  // Two asks raise the count only from 2 to 3: having no facts is remembered like any other
  // answer.
  EXPECT_FALSE(cache_.facts(file(), FileFacts::Role::transcript));
  EXPECT_EQ(cache_.readCount(), 3);

  // A missing file costs no read; reading for sending always reads, and refreshes the entry.
  std::filesystem::remove(file());
  EXPECT_FALSE(cache_.facts(file(), FileFacts::Role::transcript));
  EXPECT_EQ(cache_.readCount(), 3);
  put(R"({"kind": "k", "formatVersion": 2, "updatedAt": "u3"})");
  EXPECT_EQ(cache_.head(file(), FileFacts::Role::transcript)->updatedAt, "u3");
  EXPECT_EQ(cache_.head(file(), FileFacts::Role::transcript)->updatedAt, "u3");
  // Two calls of head on an unchanged file make two reads, 3 to 5. The facts asked for next cost
  // none, as head has left its answer in the map.
  EXPECT_EQ(cache_.readCount(), 5);
  EXPECT_TRUE(cache_.facts(file(), FileFacts::Role::transcript));
  EXPECT_EQ(cache_.readCount(), 5);

  // Keeps no path, so the entry goes and the unchanged file has to be read a sixth time.
  cache_.keep({});
  EXPECT_TRUE(cache_.facts(file(), FileFacts::Role::transcript));
  EXPECT_EQ(cache_.readCount(), 6);
}

TEST_F(FileFactsCacheTest, WhatACallerSawStandsWhileTheStampHoldsAndTakesEveryNewAnswer) {
  struct Step {
    const char* name;
    std::function<void()> change;
    std::optional<std::string> updatedAt;  // the answer's; none for no facts
    std::int64_t reads;                    // the cache's reads so far
  };
  // Shared by all the steps, so each ask meets what the one before it saw.
  FileFactsCache::Seen seen;
  // The stamps used are all two characters long, so the files differ in content but not in size,
  // and size alone cannot give a change away.
  const auto head = [](const char* updatedAt) {
    return std::string(R"({"kind": "k", "formatVersion": 2, "updatedAt": ")") + updatedAt + "\"}";
  };
  const std::vector<Step> steps{
      {"a first answer is read", [&] { put(head("u1")); }, "u1", 1},
      // The map dropped, the caller's answer stands: no read, no look-up.
      {"an unchanged file is answered from what was seen", [&] { cache_.keep({}); }, "u1", 1},
      {"a file replaced with the same size is read again", [&] { put(head("u2")); }, "u2", 2},
      {"and its new answer is what stands next", [&] { cache_.keep({}); }, "u2", 2},
      {"a missing file has no facts and costs no read", [&] { std::filesystem::remove(file()); }, std::nullopt, 2},
      {"a file back again is read", [&] { put(head("u3")); }, "u3", 3},
      {"a file without a head has no facts", [&] { put("not json"); }, std::nullopt, 4},
      {"and is not read again while it stays", [&] { cache_.keep({}); }, std::nullopt, 4},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    const auto facts = cache_.facts(file(), FileFacts::Role::transcript, seen);
    // Having no facts is compared as nullopt, so a step expecting none fails if any facts come
    // back.
    EXPECT_EQ(facts ? std::optional(facts->updatedAt) : std::nullopt, step.updatedAt);
    EXPECT_EQ(cache_.readCount(), step.reads);
  }

  // Another caller's first ask comes from the map, which the answers above filled.
  put(head("u4"));
  // The steps end at four reads. This ask meets a new file and makes the fifth; the second caller,
  // whose Seen is still empty, gets an equal answer from the map without a sixth.
  FileFactsCache::Seen first;
  EXPECT_EQ(cache_.facts(file(), FileFacts::Role::transcript, first)->updatedAt, "u4");
  FileFactsCache::Seen second;
  EXPECT_EQ(cache_.facts(file(), FileFacts::Role::transcript, second), first.facts);
  EXPECT_EQ(cache_.readCount(), 5);
}

TEST_F(FileFactsCacheTest, OnlyTheDetailsRoleDecodesTheDocumentAndNamesItsRecordingFiles) {
  put(syncDetailsText(1, 2000));
  auto details = cache_.facts(file(), FileFacts::Role::details);
  ASSERT_TRUE(details);
  EXPECT_TRUE(details->readsAsDetails);
  EXPECT_EQ(details->recordingFiles, (std::vector<RecordingFileNames::File>{{SyncObjectKind::audio, "microphone.caf"},
                                                                            {SyncObjectKind::audio, "system.caf"}}));
  EXPECT_FALSE(details->isImported);
  // Emptying the map makes the same file be read afresh, so the differences below come from the
  // role alone.
  cache_.keep({});
  auto asTranscript = cache_.facts(file(), FileFacts::Role::transcript);
  ASSERT_TRUE(asTranscript);
  EXPECT_FALSE(asTranscript->readsAsDetails);
  EXPECT_TRUE(asTranscript->recordingFiles.empty());
  // A head of a newer version than this build reads: facts, but no details.
  cache_.keep({});
  put(R"({"kind": "recording-details", "formatVersion": 10, "updatedAt": "u"})");
  auto newer = cache_.facts(file(), FileFacts::Role::details);
  ASSERT_TRUE(newer);
  EXPECT_FALSE(newer->readsAsDetails);
}

}  // namespace
}  // namespace tallowmere::synctest
