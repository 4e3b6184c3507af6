/*
 * Tests file writes and digests when something beneath them fails or interferes: a folder that
 * cannot be opened for flushing, temporary files of killed writes, a sweep racing a writer, and a
 * crypto library that finds no algorithm. System call refusals are confined to a thread of their
 * own. OpenSSL's default properties hold for the whole process, so they are changed in a child
 * process or set again straight after use.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/AbandonedFiles.hpp"
#include "base/Digest.hpp"
#include "base/Files.hpp"
#include "base/FolderSync.hpp"
#include "testsupport/RefusedCall.hpp"

namespace {

namespace files = base::files;
using files::Path;
using tallowmere::testsupport::folderOpens;
using tallowmere::testsupport::folderOpensAreRefused;
using tallowmere::testsupport::onAThreadRefusing;

class FileSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-safety-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  Path folder_;
};

TEST_F(FileSafety, AnAtomicWriteReportsAFolderThatCannotBeFlushedAfterItsRename) {
  const auto path = folder_ / "details.json";
  files::FileResult<void> synced, ordinary;
  bool refused = false;
  // The body runs on the refusing thread and just stores its results; they are checked here, after
  // it has ended.
  if (!onAThreadRefusing(folderOpens(), [&] {
        // Probes the refusal first: if folders could still be opened, the synced write would
        // succeed and prove nothing.
        if (!(refused = folderOpensAreRefused())) return;
        synced = files::writeAtomically(path, std::string_view("flushed"));
        ordinary =
            files::writeAtomically(folder_ / "cache.json", std::string_view("kept"), files::Durability::ordinary);
      }))
    GTEST_SKIP() << "this kernel takes no system call filters";
  ASSERT_TRUE(refused) << "the folder filter is not in effect";
  ASSERT_FALSE(synced) << "the rename may still be lost: the caller must hear of it";
  EXPECT_EQ(synced.error().code, EIO);
  // The operation tells this late failure from one before the rename, after which the old content
  // would still be in place.
  EXPECT_EQ(synced.error().operation, "flush folder");
  EXPECT_EQ(files::readText(path), "flushed") << "the new content is in place all the same";
  EXPECT_TRUE(ordinary) << "an ordinary write does not flush its folder";
  EXPECT_FALSE(files::syncFolder(folder_ / "missing"));
  // The refusal held on the other thread alone, so a flush from this one works.
  EXPECT_TRUE(files::syncFolder(folder_));
}

TEST_F(FileSafety, TemporaryFilesOfWritesCutShortAreRemovedAndThoseOfWritesUnderWayKept) {
  auto plainFile = [&](const std::string& name) {
    ASSERT_TRUE(files::writeAtomically(folder_ / name, std::string_view("partial"), files::Durability::ordinary));
  };
  // Of the names that must stay, `.details.json.tmp-notours` ends in seven letters where the swept
  // one has six hexadecimal digits, and `notes.tmp-abcdef` has no leading dot.
  plainFile(".details.json.tmp-0a1b2c");  // a write killed part-way
  plainFile(".details.json.tmp-ffffff");  // a write under way, which holds its lock
  plainFile("details.json");
  plainFile(".details.json.tmp-notours");  // not of our form
  plainFile("notes.tmp-abcdef");
  // A folder and a symbolic link with fitting names must survive too: the name alone does not make
  // an item a temporary file.
  ASSERT_TRUE(files::makeFolders(folder_ / ".folder.tmp-123456"));
  std::filesystem::create_symlink(folder_ / "details.json", folder_ / ".link.tmp-654321");
  // flock belongs to the open file description, so a lock held here conflicts with one tried
  // through another open, even in the same process. Closing `held` releases it.
  const int held = ::open((folder_ / ".details.json.tmp-ffffff").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  EXPECT_EQ(files::removeAbandonedTemporaries(folder_), 1);
  ::close(held);
  EXPECT_EQ(files::listFolder(folder_),
            (std::vector<std::string>{".details.json.tmp-ffffff", ".details.json.tmp-notours", ".folder.tmp-123456",
                                      ".link.tmp-654321", "details.json", "notes.tmp-abcdef"}));
  EXPECT_EQ(files::removeAbandonedTemporaries(folder_), 1) << "once the write is over, its file goes too";
}

TEST_F(FileSafety, WritesRacingASweepOfTheirFolderAllLandWhole) {
  std::atomic<bool> done = false;
  // Sweeps without pause, so that some sweeps fall between the making of a temporary file and its
  // rename. A sweep that took the file there would make the write fail.
  std::thread sweeper([&] {
    while (!done) files::removeAbandonedTemporaries(folder_);
  });
  int failures = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string text = "version " + std::to_string(i);
    if (!files::writeAtomically(folder_ / "details.json", std::string_view(text), files::Durability::ordinary))
      ++failures;
  }
  // Must be set before the join, or the sweeper would loop for ever. The join in turn keeps sweeps
  // out of the final checks.
  done = true;
  sweeper.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(files::readText(folder_ / "details.json"), "version 299");
  EXPECT_EQ(files::listFolder(folder_), std::vector<std::string>{"details.json"});
}

TEST(Digest, AFailureOfTheLibraryIsReportedNotAnsweredAsAnEmptyDigest) {
  // Each algorithm is looked up once for the process, at its first digest: a process of its own
  // (the case run again from its start, so first of all) asks for certified implementations that are not installed,
  // which makes that look-up fail, and every digest of the algorithm with it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 0 when all the digests failed, 1 when one was answered and 2 when the
  // property could not be set. sha256 is asked twice, since a failed look-up must still be a
  // failure on the next call.
  EXPECT_EXIT(
      {
        if (EVP_set_default_properties(nullptr, "fips=yes") != 1) std::_Exit(2);
        const bool refused = !base::digest::sha1(base::ByteView()) && !base::digest::sha256(base::ByteView()) &&
                             !base::digest::sha256(base::ByteView());
        std::_Exit(refused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // The parent's library settings were not touched by the child, so the same calls succeed here.
  EXPECT_EQ(base::digest::sha256(base::ByteView())->size(), 32u);
  EXPECT_EQ(base::digest::sha1(base::ByteView())->size(), 20u);
}

TEST(Digest, AnAlgorithmFoundOnceIsNotLookedUpAgainAtEachDigest) {
  // These first digests make the look-ups, so they have to come before the properties change.
  ASSERT_TRUE(base::digest::sha256(base::ByteView()));
  ASSERT_TRUE(base::digest::md5(base::ByteView()));
  // A look-up now would fail: none is made.
  ASSERT_EQ(EVP_set_default_properties(nullptr, "fips=yes"), 1);
  const auto sha256 = base::digest::sha256(base::bytesOf("token"));
  const auto md5 = base::digest::md5(base::bytesOf("token"));
  // Called before the results are checked, because a failing ASSERT returns at once and would skip
  // it.
  ASSERT_EQ(EVP_set_default_properties(nullptr, ""), 1);
  ASSERT_TRUE(sha256);
  EXPECT_EQ(sha256->size(), 32u);
  ASSERT_TRUE(md5);
  EXPECT_EQ(md5->size(), 16u);
}

}  // namespace
