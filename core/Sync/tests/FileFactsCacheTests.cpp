#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "base/Files.hpp"
#include "core/Sync/FileFactsCache.hpp"
#include "core/Sync/tests/SyncEngineFixture.hpp"

namespace tallowmere::synctest {
namespace {

class FileFactsCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
  EXPECT_FALSE(cache_.facts(file(), FileFacts::Role::transcript));
  EXPECT_EQ(cache_.readCount(), 3);

  // A missing file costs no read; reading for sending always reads, and refreshes the entry.
  std::filesystem::remove(file());
  EXPECT_FALSE(cache_.facts(file(), FileFacts::Role::transcript));
  EXPECT_EQ(cache_.readCount(), 3);
  put(R"({"kind": "k", "formatVersion": 2, "updatedAt": "u3"})");
  EXPECT_EQ(cache_.head(file(), FileFacts::Role::transcript)->updatedAt, "u3");
  EXPECT_EQ(cache_.head(file(), FileFacts::Role::transcript)->updatedAt, "u3");
  EXPECT_EQ(cache_.readCount(), 5);
  EXPECT_TRUE(cache_.facts(file(), FileFacts::Role::transcript));
  EXPECT_EQ(cache_.readCount(), 5);

  cache_.keep({});
  EXPECT_TRUE(cache_.facts(file(), FileFacts::Role::transcript));
  EXPECT_EQ(cache_.readCount(), 6);
}

TEST_F(FileFactsCacheTest, OnlyTheDetailsRoleDecodesTheDocumentAndNamesItsRecordingFiles) {
  put(syncDetailsText(1, 2000));
  auto details = cache_.facts(file(), FileFacts::Role::details);
  ASSERT_TRUE(details);
  EXPECT_TRUE(details->readsAsDetails);
  EXPECT_EQ(details->recordingFiles, (std::vector<RecordingFileNames::File>{
                                         {SyncObjectKind::audio, "microphone.caf"}, {SyncObjectKind::audio, "system.caf"}}));
  EXPECT_FALSE(details->isImported);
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
