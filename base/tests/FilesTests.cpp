/*
 * Tests the base::files functions on real files in a new folder under /tmp: atomic writes, reads
 * with a size limit, moves that refuse to replace, and the handling of folders. Rare failures are
 * provoked through the kernel, with a file size limit, sparse files or a system call filter. The
 * size limit and the file creation mask hold for the whole process, so tests put them back right
 * after the call under test and assert only then.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "base/Files.hpp"
#include "testsupport/RefusedCall.hpp"

namespace {

namespace files = base::files;
using files::Path;

// GoogleTest makes a new fixture object for each test, so each one starts with an empty folder and
// sees nothing of the others.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the six X inside this array, which therefore cannot be a string constant.
    char pattern[] = "/tmp/tallowmere-files-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  Path folder_;
};

TEST_F(Files, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporaryFiles) {
  auto path = folder_ / "details.json";
  ASSERT_TRUE(files::writeAtomically(path, std::string_view("first version, longer than the second")));
  ASSERT_TRUE(files::writeAtomically(path, std::string_view("second")));
  // Writing over the old file in place, without cutting it, would leave the longer first text's
  // tail behind "second".
  EXPECT_EQ(files::readText(path), "second");
  EXPECT_EQ(files::listFolder(folder_), std::vector<std::string>{"details.json"});
}

TEST_F(Files, AFailedWriteLeavesTheOldFileWhole) {
  auto path = folder_ / "details.json";
  ASSERT_TRUE(files::writeAtomically(path, std::string_view("the old content")));

  // Make the write itself fail part-way: the process may not grow any file past 4 KiB.
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Growing a file past the limit raises SIGXFSZ, which ends the process by default. With the
  // signal ignored, the write fails with EFBIG instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered. A process without privileges can raise that again up to the
  // hard limit, but could not raise a lowered hard limit.
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // 64 KiB against a limit of 4 KiB: the first 4096 bytes fit and the rest does not, so the
  // failure comes when part of the content is already written.
  auto result = files::writeAtomically(path, std::string(64 * 1024, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, EFBIG);
  EXPECT_EQ(files::readText(path), "the old content");
  // The part-written temporary file must be gone as well, leaving the old file alone in the
  // folder.
  EXPECT_EQ(files::listFolder(folder_), std::vector<std::string>{"details.json"});
}

TEST_F(Files, AtomicWriteKeepsTheModeOfTheFileItReplaces) {
  auto path = folder_ / "secret.json";
  ASSERT_TRUE(files::writeAtomically(path, std::string_view("a")));
  // Mode 600 differs from the 644 a new file gets under the usual mask, so the second write shows
  // whether the mode is carried over.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(files::writeAtomically(path, std::string_view("b")));
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(Files, AFileWrittenForTheFirstTimeIsNoMoreOpenThanThePersonsFileCreationMaskAllows) {
  struct Case {
    const char* shows;
    mode_t mask;
    const char* expected;  // the mode, in octal
  };
  // A new file starts from 666 and loses the bits of the mask: 666 without 022 is 644, without 077
  // is 600, and without 002 is 664.
  const Case cases[] = {
      {"the usual mask gives others read access", 022, "644"},
      {"a private mask keeps others and the group out", 077, "600"},
      {"a group mask lets the group write", 002, "664"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    // The mask appears in decimal (18, 63, 2), which gives each row a name of its own. A shared
    // name would keep the mode of the row before.
    auto path = folder_ / ("new-" + std::to_string(c.mask) + ".json");
    // umask has no way to read the mask without setting it, so the old value is caught here and
    // put back before any assertion can leave the test.
    const mode_t old = ::umask(c.mask);
    auto written = files::writeAtomically(path, std::string_view("{}"));
    ::umask(old);
    ASSERT_TRUE(written) << written.error().message();
    char mode[8];
    std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(std::filesystem::status(path).permissions()));
    EXPECT_STREQ(mode, c.expected);
  }
}

TEST_F(Files, AnOwnerOnlyFileIsOpenToItsOwnerAloneWhateverTheMaskOrTheFileItReplaces) {
  struct Case {
    const char* shows;
    mode_t mask;
    std::optional<std::filesystem::perms> before;  // the mode of a file already there
  };
  using std::filesystem::perms;
  // A wider mode could come from two places: the mask, where 0 takes nothing away, and the file
  // being replaced, whose mode an ordinary write keeps. The rows try both.
  const Case cases[] = {
      {"a new file under an open mask", 0, std::nullopt},
      {"a new file under the usual mask", 022, std::nullopt},
      {"over a file anyone may read", 022,
       perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
      {"over a file anyone may write", 0, perms::all},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    auto path = folder_ / ("key-" + std::to_string(++number) + ".txt");
    if (c.before) {
      ASSERT_TRUE(files::writeAtomically(path, std::string_view("old")));
      // Setting permissions is not subject to the mask, so the old file has exactly the mode of
      // its row.
      std::filesystem::permissions(path, *c.before);
    }
    const mode_t old = ::umask(c.mask);
    auto written =
        files::writeAtomically(path, std::string_view("new"), files::Durability::synced, files::Access::ownerOnly);
    ::umask(old);
    ASSERT_TRUE(written) << written.error().message();
    EXPECT_EQ(std::filesystem::status(path).permissions(), perms::owner_read | perms::owner_write);
    EXPECT_EQ(files::readText(path), "new");
  }
  // One file for each row, so no write left a temporary file behind.
  EXPECT_EQ(files::listFolder(folder_)->size(), std::size(cases));
}

TEST_F(Files, FailuresSayWhatAndWhere) {
  auto missing = files::readFile(folder_ / "missing.json");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().isNotFound());
  // The message has to name the file, since the code alone does not say which path failed.
  EXPECT_NE(missing.error().message().find("missing.json"), std::string::npos);

  // A write does not make missing parent folders; that takes a call of makeFolders first.
  auto intoMissingFolder = files::writeAtomically(folder_ / "no" / "such.json", std::string_view("x"));
  ASSERT_FALSE(intoMissingFolder);
  EXPECT_TRUE(intoMissingFolder.error().isNotFound());
}

// A sparse file takes no room on disk but would take its whole length in memory.
TEST_F(Files, AFileLargerThanAnyDocumentIsRefusedUnread) {
  struct Case {
    const char* what;
    std::uint64_t size;
    bool read;
  };
  // The limit row lies one byte past readLimit, where the refusal has to start at the latest. The
  // terabyte row would ask for that much memory if the length were not checked before the buffer
  // is made.
  const Case cases[] = {
      {"a document", 5'000'000, true},
      {"one byte past the limit", std::uint64_t(files::readLimit) + 1, false},
      {"a terabyte", std::uint64_t(1) << 40, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = folder_ / "transcription.json";
    // The rows share one file name: O_TRUNC empties the file of the row before, and ftruncate then
    // sets the new length without writing data.
    const int fd = ::open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // The outcome is kept in a variable so that the descriptor is closed before the assertion can
    // leave the test.
    const bool sized = ::ftruncate(fd, static_cast<off_t>(c.size)) == 0;
    ::close(fd);
    ASSERT_TRUE(sized) << std::strerror(errno);
    auto bytes = files::readFile(file);
    // readText has to keep the same limit as readFile, so both are asked about the same file.
    auto text = files::readText(file);
    EXPECT_EQ(bytes.has_value(), c.read);
    EXPECT_EQ(text.has_value(), c.read);
    if (c.read) {
      EXPECT_EQ(bytes->size(), c.size);
    } else {
      EXPECT_EQ(bytes.error().code, EFBIG);
    }
  }
}

TEST_F(Files, MoveWithoutReplacingRefusesAnExistingTarget) {
  ASSERT_TRUE(files::writeAtomically(folder_ / "a", std::string_view("a")));
  ASSERT_TRUE(files::writeAtomically(folder_ / "b", std::string_view("b")));
  auto refused = files::moveWithoutReplacing(folder_ / "a", folder_ / "b");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, EEXIST);
  // The refused move must leave the target's content as it was, and the source in place for the
  // next move.
  EXPECT_EQ(files::readText(folder_ / "b"), "b");

  ASSERT_TRUE(files::moveWithoutReplacing(folder_ / "a", folder_ / "c"));
  EXPECT_EQ(files::readText(folder_ / "c"), "a");
  EXPECT_FALSE(files::exists(folder_ / "a"));
}

TEST_F(Files, FoldersAreMadeListedAndRemovedWhole) {
  ASSERT_TRUE(files::makeFolders(folder_ / "x" / "y" / "z"));
  // makeFolders may be repeated, so callers need not look first whether a folder is there.
  ASSERT_TRUE(files::makeFolders(folder_ / "x" / "y" / "z"));  // again: already there is fine
  ASSERT_TRUE(files::writeAtomically(folder_ / "x" / "b.txt", std::string_view("")));
  ASSERT_TRUE(files::writeAtomically(folder_ / "x" / "a.txt", std::string_view("")));
  EXPECT_EQ(files::listFolder(folder_ / "x"), (std::vector<std::string>{"a.txt", "b.txt", "y"}));
  ASSERT_TRUE(files::removeItem(folder_ / "x"));
  EXPECT_FALSE(files::exists(folder_ / "x"));
  EXPECT_TRUE(files::removeItem(folder_ / "x"));  // a missing item counts as removed
}

// Runs `body` on a thread of its own on which the kernel refuses every no-replace rename with
// `refusal`, as a file system without one does (NFS, older FUSE file systems). Answers false,
// having run nothing, where the kernel takes no such filter.
bool onAThreadWithoutNoReplaceRename(int refusal, const std::function<void()>& body) {
  // Argument 4, counted from 0, holds the flags of renameat2. Calls with RENAME_NOREPLACE are
  // therefore refused, while a rename without that flag still goes through.
  return tallowmere::testsupport::onAThreadRefusing({__NR_renameat2, 4, RENAME_NOREPLACE, refusal}, [&] {
    // The filter must really be in place, or the moves below would take the ordinary path.
    errno = 0;
    // Neither path exists, so a kernel that really tries the rename answers ENOENT, while the
    // filter answers `refusal` before any path is looked at.
    if (::renameat2(AT_FDCWD, "/nonexistent-a", AT_FDCWD, "/nonexistent-b", RENAME_NOREPLACE) == 0 || errno == ENOENT) {
      ADD_FAILURE() << "the rename filter is not in effect";
      return;
    }
    body();
  });
}

// The states in which the source or the target of a move can start: make() sets one up, and
// describe() turns what is there into text for comparing.
enum class Item { nothing, file, emptyFolder, fullFolder };

// Returns nothing because the ASSERT macros need a void function. A failed one leaves this helper
// but not the test that called it.
void make(const Path& path, Item item, const std::string& text) {
  switch (item) {
    case Item::nothing:
      break;
    case Item::file:
      ASSERT_TRUE(files::writeAtomically(path, text));
      break;
    case Item::emptyFolder:
      ASSERT_TRUE(files::makeFolders(path));
      break;
    case Item::fullFolder:
      ASSERT_TRUE(files::makeFolders(path));
      // describe() reads the folder's text back from this same inner name, so the two must change
      // together.
      ASSERT_TRUE(files::writeAtomically(path / "inner.txt", text));
      break;
  }
}

// What lies at `path`: its kind and its text (a file's content, a folder's inner file).
std::string describe(const Path& path) {
  // Has to be asked first: a missing path is no directory either, and would otherwise be described
  // as a file.
  if (!files::exists(path)) return "nothing";
  if (std::filesystem::is_directory(path)) {
    auto names = files::listFolder(path);
    // A folder that cannot be listed is described like an empty one.
    if (!names || names->empty()) return "empty folder";
    return "folder with " + files::readText(path / "inner.txt").value_or("?");
  }
  // An unreadable file gives "file ?", which makes a comparison fail with a readable text instead
  // of ending the test with an exception.
  return "file " + files::readText(path).value_or("?");
}

TEST_F(Files, MoveWithoutReplacingStillRefusesAnExistingTargetWhereTheFileSystemLacksANoReplaceRename) {
  struct Case {
    const char* shows;
    Item source;
    Item target;
    int error;  // 0: moved
  };
  // A plain rename would silently put a file over a file and a folder over an empty folder, and
  // would refuse the mixed pairs with EISDIR or ENOTDIR. Here each taken target must be answered
  // with EEXIST.
  const Case cases[] = {
      {"a file moves to a free name", Item::file, Item::nothing, 0},
      {"a folder with content moves to a free name", Item::fullFolder, Item::nothing, 0},
      {"an empty folder moves to a free name", Item::emptyFolder, Item::nothing, 0},
      {"a file never replaces a file", Item::file, Item::file, EEXIST},
      {"a file never replaces a folder", Item::file, Item::emptyFolder, EEXIST},
      {"a folder never replaces an empty folder", Item::fullFolder, Item::emptyFolder, EEXIST},
      {"a folder never replaces a file", Item::fullFolder, Item::file, EEXIST},
      {"a missing source makes nothing at the target", Item::nothing, Item::nothing, ENOENT},
  };
  int number = 0;
  // renameat2 answers EINVAL where the file system does not support the flag and ENOSYS where the
  // kernel lacks the call; the move must behave alike after both.
  for (int refusal : {EINVAL, ENOSYS}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.shows) + ", refused with " + std::strerror(refusal));
      // The number runs on through both loops, so the 16 runs (2 refusals by 8 rows) each get a
      // folder of their own.
      auto place = folder_ / std::to_string(++number);
      ASSERT_TRUE(files::makeFolders(place));
      auto from = place / "from", to = place / "to";
      make(from, c.source, "source");
      make(to, c.target, "target");
      // Taken before the move for comparison afterwards. The texts "source" and "target" differ,
      // so a replaced target shows even when both are files.
      const auto sourceBefore = describe(from), targetBefore = describe(to);

      files::FileResult<void> result;
      // Just the move runs on the filtered thread; it stores its result here, and the checks
      // follow on the test's own thread once the helper has returned.
      if (!onAThreadWithoutNoReplaceRename(refusal, [&] { result = files::moveWithoutReplacing(from, to); }))
        GTEST_SKIP() << "this kernel takes no system call filters";

      if (c.error == 0) {
        ASSERT_TRUE(result) << result.error().message();
        EXPECT_EQ(describe(from), "nothing");
        // The whole item has to arrive, with its kind and its text, and not merely something under
        // the new name.
        EXPECT_EQ(describe(to), sourceBefore);
      } else {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, c.error) << result.error().message();
        // A refused move changes neither side: the source is still whole and the target holds what
        // it held.
        EXPECT_EQ(describe(from), sourceBefore);
        EXPECT_EQ(describe(to), targetBefore);
      }
      // Any placeholder or intermediate item made on the way has to be gone again, after a refusal
      // as after a success.
      auto left = files::listFolder(place);
      ASSERT_TRUE(left);
      for (const auto& name : *left) EXPECT_TRUE(name == "from" || name == "to") << "left behind: " << name;
    }
  }
}

}  // namespace
