/*
 * Lays out record folders on disk and checks what a RecordFolderListing says about their entries
 * and what text FolderStamp makes of it. A listing is a picture of one moment:
 * RecordFolderListing::of reads the folder, and the stamp is then made from that listing, so later
 * changes show only in a new one. The tests therefore write first, list next and compare last,
 * except where a write in between is the point.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Files.hpp"
#include "core/Recordings/FolderStamp.hpp"
#include "core/Recordings/RecordFolderListing.hpp"

namespace {

using tallowmere::FolderStamp;
using tallowmere::RecordFolderListing;
using Path = std::filesystem::path;
using ListedKind = RecordFolderListing::Kind;

class RecordFolderListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-listing-XXXXXX";
    root_ = ::mkdtemp(pattern);
    folder_ = root_ / "2024-03-05 100000";
    std::filesystem::create_directory(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // A failed write fails the test, but the assertion returns only from this helper and the caller
  // carries on.
  void write(const Path& file, std::string_view text) const { ASSERT_TRUE(base::files::writeAtomically(file, text)); }

  Path root_;
  Path folder_;
};

TEST_F(RecordFolderListingTest, EveryEntryIsKnownByWhatItIsAndALinkIsNeverTakenForWhatItPointsAt) {
  struct Case {
    const char* name;
    std::function<void(const Path& at, const Path& outside)> make;
    std::optional<ListedKind> kind;
  };
  // Each make gets the path of its entry and that of a real file outside the folder. The last case
  // creates nothing, so its name must be unknown to the listing.
  const std::vector<Case> cases{
      {"details.json", [&](const Path& at, const Path&) { write(at, "{}"); }, ListedKind::file},
      {"microphone.caf", [](const Path& at, const Path& outside) { std::filesystem::create_symlink(outside, at); },
       ListedKind::link},
      {"images", [](const Path& at, const Path&) { std::filesystem::create_directory(at); }, ListedKind::folder},
      {"elsewhere", [](const Path& at, const Path&) { std::filesystem::create_directory_symlink("/tmp", at); },
       ListedKind::link},
      {"system.caf", [](const Path& at, const Path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, ListedKind::other},
      {"transcription.json", [](const Path&, const Path&) {}, std::nullopt},
  };
  // Has to exist before the links are made: microphone.caf then points at a real file, and a
  // listing that followed links would call it a file rather than a link.
  write(root_ / "outside.caf", "audio");
  for (const auto& c : cases) c.make(folder_ / c.name, root_ / "outside.caf");

  const auto listing = RecordFolderListing::of(folder_);
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->folder(), folder_);
  for (const auto& c : cases) {
    EXPECT_EQ(listing->kindOf(c.name), c.kind) << c.name;
    // hasFile holds for regular files alone; a link to a file, a folder and a named pipe all
    // answer false.
    EXPECT_EQ(listing->hasFile(c.name), c.kind == ListedKind::file) << c.name;
  }
  EXPECT_FALSE(listing->holdsTemporaries());
  write(folder_ / ".details.json.tmp-a1b2c3", "{");
  // Needs a fresh listing, since the earlier one was taken before the temporary file existed.
  EXPECT_TRUE(RecordFolderListing::of(folder_)->holdsTemporaries());
}

TEST_F(RecordFolderListingTest, OnlyARealFolderIsListed) {
  struct Case {
    const char* what;
    std::function<Path()> make;
    bool listed;
  };
  // An empty folder still gives a listing, just one without entries. A link gives none even though
  // folder_, its target, is listed under its own path.
  const std::vector<Case> cases{
      {"a record folder", [&] { return folder_; }, true},
      {"an empty folder",
       [&] {
         std::filesystem::create_directory(root_ / "empty");
         return root_ / "empty";
       },
       true},
      {"a link to a record folder",
       [&] {
         std::filesystem::create_directory_symlink(folder_, root_ / "link");
         return root_ / "link";
       },
       false},
      {"a file",
       [&] {
         write(root_ / "notes.txt", "x");
         return root_ / "notes.txt";
       },
       false},
      {"nothing there", [&] { return root_ / "gone"; }, false},
  };
  for (const auto& c : cases) EXPECT_EQ(RecordFolderListing::of(c.make()).has_value(), c.listed) << c.what;
}

// The record store keeps stamps between runs: a stamp must read as the one an earlier version of
// the program kept for the same folder, or every folder of a library is read again after an update.
TEST_F(RecordFolderListingTest, TheStampReadsAsTheFolderAndItsFourDocumentsLookFromOutside) {
  // Builds the expected text straight from lstat, apart from the code under test: inode, size and
  // modification time joined by colons, then the change time if asked for. Nanoseconds are not
  // padded, so inode 12, size 2, 100 s and 5 ns give "12:2:100.5". A missing entry is "-".
  auto entryOf = [](const Path& path, bool withChangeTime) -> std::string {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "-";
    auto text = std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
                std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
    if (withChangeTime) text += ":" + std::to_string(info.st_ctim.tv_sec) + "." + std::to_string(info.st_ctim.tv_nsec);
    return text;
  };
  // The order belongs to the stamp: changing it here or in FolderStamp alters the text for every
  // folder.
  const std::vector<const char*> documents{"details.json", "transcription.json", "record-transcript.json",
                                           "transcript.json"};
  struct Case {
    const char* what;
    std::vector<const char*> written;
  };
  const std::vector<Case> cases{
      {"details only", {"details.json"}},
      {"details and the engine's result", {"details.json", "transcription.json"}},
      {"every document", {"details.json", "transcription.json", "record-transcript.json", "transcript.json"}},
      {"no document at all", {}},
  };
  for (const auto& c : cases) {
    // Starts from a new folder so that no document of the previous case is left behind.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directory(folder_);
    for (const char* name : c.written) write(folder_ / name, std::string("{\"of\": \"") + name + "\"}");
    // The audio file gets no entry of its own in the stamp, although adding it changes the
    // folder's times.
    write(folder_ / "microphone.caf", "not a document");

    // Read after the last write, because each file created in the folder moves the folder's own
    // times. With only details.json written, the text is the folder's entry, that document's entry
    // and " - - -".
    std::string expected = entryOf(folder_, true);
    for (const char* name : documents) expected += " " + entryOf(folder_ / name, false);
    const auto listing = RecordFolderListing::of(folder_);
    ASSERT_TRUE(listing) << c.what;
    EXPECT_EQ(FolderStamp::of(*listing), expected) << c.what;
  }
}

// A stamp stands for the documents as they were when the folder was listed: one written after
// the listing makes the next stamp differ, so it is read then rather than hidden behind this one.
TEST_F(RecordFolderListingTest, ADocumentWrittenAfterTheListingChangesTheNextStamp) {
  write(folder_ / "details.json", "{}");
  const auto before = RecordFolderListing::of(folder_);
  ASSERT_TRUE(before);
  write(folder_ / "record-transcript.json", "{}");
  const auto stampBefore = FolderStamp::of(*before);
  // Three dashes stand for the documents absent when the folder was listed. record-transcript.json
  // is on disk by now but still shows as one of them, so the stamp is made from the listing and
  // not from a new look at the folder.
  EXPECT_TRUE(stampBefore.ends_with(" - - -")) << stampBefore;
  EXPECT_NE(FolderStamp::of(*RecordFolderListing::of(folder_)), stampBefore);
}

}  // namespace
