/*
 * Exercises a JSON-backed settings store on real files: one store object writes, and a second one
 * made on the same path reads the values back, as after a restart. The fixture gives each test a
 * path of its own at which nothing exists yet, so a test either lets the store create the file or
 * plants one with `writeFile` first. What matters is the state of the file and its folder when the
 * store is constructed, and again when a value is set. The failure cases check both sides of a
 * write that did not succeed: the flag that reports it and the value that stays readable.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>

#include "base/Files.hpp"
#include "core/Settings/RecordingSettings.hpp"
#include "core/Settings/Settings.hpp"
#include "platform/Settings/JSONFileStore.hpp"

namespace {

using tallowmere::platform::JSONFileStore;

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("tallowmere-settings-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed never reached `TearDown`, and process ids come round again, so a
    // folder of this name can be left over.
    std::filesystem::remove_all(folder_);
    file_ = folder_ / "tallowmere" / "settings.json";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // A failed assertion in here ends only this helper: the test is marked as failed but goes on
  // with its next line.
  void writeFile(std::string_view text) {
    ASSERT_TRUE(base::files::makeFolders(file_.parent_path()));
    ASSERT_TRUE(base::files::writeAtomically(file_, text));
  }

  std::filesystem::path folder_;
  std::filesystem::path file_;
};

TEST_F(SettingsFile, EveryKindSurvivesARestartAndStaysApart) {
  {
    JSONFileStore store(file_);
    EXPECT_FALSE(base::files::exists(file_)) << "nothing is written before the first change";
    store.setBoolean(true, "flag");
    store.setInteger(-42, "count");
    // The quotes need escaping in JSON, and the last two bytes are one UTF-8 character.
    store.setString("Ann \"A\" \xC3\xA9", "name");
    // 0xFF occurs in no UTF-8 text, so these bytes cannot stand in a JSON string as they are.
    store.setData(base::Bytes{0, 1, 0xFF}, "bookmark");
    store.setString("text", "gone");
    store.remove("gone");
    EXPECT_TRUE(store.lastWriteSucceeded());
  }
  JSONFileStore reopened(file_);
  EXPECT_FALSE(reopened.startedAfresh());
  EXPECT_EQ(reopened.boolean("flag"), true);
  EXPECT_EQ(reopened.integer("count"), -42);
  EXPECT_EQ(reopened.string("name"), "Ann \"A\" \xC3\xA9");
  EXPECT_EQ(reopened.data("bookmark"), (base::Bytes{0, 1, 0xFF}));
  EXPECT_FALSE(reopened.string("gone"));

  // A value asked for as another kind is absent, not converted: `true` does not read as 1, nor the
  // bytes as text.
  EXPECT_FALSE(reopened.integer("flag"));
  EXPECT_FALSE(reopened.string("bookmark"));
  EXPECT_FALSE(reopened.data("name"));
  EXPECT_FALSE(reopened.boolean("name"));
}

// A number reads as a boolean only when it is exactly 0 or 1, and as an integer only when it is
// whole and fits: 4.0 gives 4, 3.5 gives nothing, and 1e300 is far beyond 64 bits. The reverse
// does not hold, as `true` is no integer.
TEST_F(SettingsFile, NumbersFollowTheExactConversionRule) {
  writeFile(R"({"kind":"settings","formatVersion":1,"values":{
      "one":1,"two":2,"zeroPointZero":0.0,"threePointFive":3.5,"fourPointZero":4.0,"huge":1e300,"yes":true}})");
  JSONFileStore store(file_);
  struct Case {
    const char* key;
    std::optional<bool> boolean;
    std::optional<std::int64_t> integer;
  };
  for (const auto& c : {Case{"one", true, 1}, Case{"two", std::nullopt, 2}, Case{"zeroPointZero", false, 0},
                        Case{"threePointFive", std::nullopt, std::nullopt}, Case{"fourPointZero", std::nullopt, 4},
                        Case{"huge", std::nullopt, std::nullopt}, Case{"yes", true, std::nullopt}}) {
    EXPECT_EQ(store.boolean(c.key), c.boolean) << c.key;
    EXPECT_EQ(store.integer(c.key), c.integer) << c.key;
  }
}

TEST_F(SettingsFile, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
  // In turn: text cut off in the middle, JSON that is no object, another kind, and values that are
  // not an object.
  for (std::string_view damaged :
       {std::string_view("{\"kind\":\"settings\",\"values\":{\"a\":tr"), std::string_view("[1,2,3]"),
        std::string_view(R"({"kind":"other","values":{}})"), std::string_view(R"({"kind":"settings","values":[]})")}) {
    writeFile(damaged);
    JSONFileStore store(file_);
    EXPECT_TRUE(store.startedAfresh()) << damaged;
    EXPECT_FALSE(store.boolean("a"));
    // From the second round on, a file set aside earlier already has this name, so the newer one
    // has to replace it.
    auto aside = base::files::readText(file_.string() + ".unreadable");
    ASSERT_TRUE(aside);
    EXPECT_EQ(*aside, damaged);
    store.setBoolean(true, "a");
    EXPECT_EQ(JSONFileStore(file_).boolean("a"), true);
  }
}

// A file that is there but cannot be read this once (here: no descriptor left to open it) must
// not be replaced by the next write, which would hold only the values set in this run.
TEST_F(SettingsFile, AFileThatCouldNotBeOpenedIsNotWrittenOver) {
  const std::string_view original = R"({"kind":"settings","formatVersion":1,"values":{"userName":"Ann"}})";
  writeFile(original);
  // Read normally once first: this shows the fixture, and the sanitizer's first check of the
  // class needs a descriptor of its own.
  ASSERT_EQ(JSONFileStore(file_).string("userName"), "Ann");
  rlimit limits{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limits), 0);
  rlimit none = limits;
  // Only the soft limit is lowered; the hard one stays, so the process may raise it again without
  // privileges. Descriptors already open go on working, but no new one can be had.
  none.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  JSONFileStore store(file_);
  // Restored before the write, so that the write is refused because of the earlier failed read and
  // not for want of a descriptor.
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limits), 0);

  store.setBoolean(true, "flag");
  EXPECT_FALSE(store.lastWriteSucceeded());
  EXPECT_EQ(store.boolean("flag"), true) << "the value is kept for this run";
  auto kept = base::files::readText(file_);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, original);
  EXPECT_EQ(JSONFileStore(file_).string("userName"), "Ann");
}

TEST_F(SettingsFile, SettingsOverTheFileKeepTheirVersionAndValues) {
  {
    tallowmere::Settings settings(std::make_shared<JSONFileStore>(file_));
    settings.recording().setMaximumRecordingHours(8);
    settings.recording().setRecordingFolders(
        {{tallowmere::RecordingFolderBookmark::Role::current, base::bytesOf("/home/ann")}});
  }
  // Shared, so that the test can look at the raw stored version beside the `Settings` working on
  // the same store.
  auto store = std::make_shared<JSONFileStore>(file_);
  tallowmere::Settings settings(store);
  EXPECT_EQ(store->integer("settingsVersion"), 19);
  EXPECT_FALSE(settings.wereWrittenByANewerBuild());
  EXPECT_EQ(settings.recording().maximumRecordingHours(), 8);
  // Has to stop the test on failure, since the next line indexes the first element.
  ASSERT_EQ(settings.recording().recordingFolders().size(), 1u);
  EXPECT_EQ(settings.recording().recordingFolders()[0].bookmark, base::bytesOf("/home/ann"));
}

TEST_F(SettingsFile, AFailedWriteKeepsTheValueForThisRun) {
  writeFile(R"({"kind":"settings","formatVersion":1,"values":{}})");
  JSONFileStore store(file_);
  // The file goes first, because `remove` deletes a folder only when it is empty.
  std::filesystem::remove(file_);
  std::filesystem::remove(file_.parent_path());
  // A plain file where the folder was: nothing can be written below it.
  ASSERT_TRUE(base::files::writeAtomically(file_.parent_path(), std::string_view("not a folder")));
  store.setString("kept", "k");
  EXPECT_FALSE(store.lastWriteSucceeded());
  EXPECT_EQ(store.string("k"), "kept");
}

}  // namespace
