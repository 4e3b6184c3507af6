/*
 * Checks how the setup model chooses, refuses, resolves and migrates its folders, using real
 * directories under a random temporary root. A test fills the memory store with bookmarks or raw
 * values, calls make() to build a model over that store, then drives model->folders() and reads
 * the outcome back through a separate Settings object. The store has to be filled before make(),
 * because these tests look at what the model loaded from it. Bookmarks are plain path texts served
 * by a fake folder access, so a test can have one that is stale, points nowhere or cannot be made.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/MainQueue.hpp"
#include "core/App/SetupFolders.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Recordings/tests/RecordingStoreTestSupport.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/Settings/RecordingSettings.hpp"
#include "core/Settings/SettingsRecordingFolders.hpp"

namespace {

using namespace tallowmere;
using Path = std::filesystem::path;
using Chosen = SetupFolders::ChosenFolder;
using Role = RecordingFolderBookmark::Role;

// Path bookmarks that can be made stale: a stale bookmark renews to the same path marked fresh.
class RenewingAccess final : public FolderAccess {
 public:
  // Cuts the six characters of "stale:" before looking at the disk, so a stale bookmark still
  // resolves. A path that is not an existing directory gives nullopt, which the tests see as an
  // unreachable folder. The error_code overload keeps a failed lookup from throwing.
  std::optional<Path> resolve(base::ByteView bookmark) const override {
    auto text = base::textOf(bookmark);
    if (text.starts_with("stale:")) text = text.substr(6);
    std::error_code error;
    if (!std::filesystem::is_directory(text, error)) return std::nullopt;
    return Path(text);
  }
  // nullopt means there is nothing to renew. "stale:/x/Notes" becomes "/x/Notes", and a second
  // call on that result gives nullopt, so a renewal does not repeat itself.
  std::optional<base::Bytes> renewed(base::ByteView bookmark) const override {
    auto text = base::textOf(bookmark);
    if (!text.starts_with("stale:")) return std::nullopt;
    return base::bytesOf(text.substr(6));
  }
  std::optional<base::Bytes> makeBookmark(const Path& folder) const override {
    if (!canBookmark) return std::nullopt;
    return base::bytesOf(folder.string());
  }
  bool startAccess(const Path&) override { return true; }
  void stopAccess(const Path&) override {}

  // Set to false to act out a folder the system gives no bookmark for; makeBookmark then fails
  // although the directory exists.
  bool canBookmark = true;
};

class SetupModelFoldersTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The random part keeps tests that run at the same time from sharing, and then deleting, one
    // directory.
    root = std::filesystem::temp_directory_path() / ("setup-folders-" + base::UUID::random().text());
    std::filesystem::create_directories(root / "data" / "Recordings");
    std::filesystem::create_directories(root / "Meetings");
    // Shares its first eight letters with "Meetings", so a check that compared paths as plain text
    // prefixes would wrongly count it as inside.
    std::filesystem::create_directories(root / "Meetings1");
    std::filesystem::create_directories(root / "Old");
    std::filesystem::create_directories(root / "Notes");
  }
  void TearDown() override {
    // The model goes before the directories it was built over are deleted.
    model.reset();
    std::filesystem::remove_all(root);
  }

  // Built anew over the current store at each call, so an expectation sees what was really written
  // and not a value the model merely holds in memory.
  Settings settings() const { return Settings(store); }

  // Builds the model from whatever the store holds at this moment. Tables call it once per case
  // after putting in a new store; the old model is let go first.
  void make() {
    model.reset();
    auto env = AppEnvironment::make(root / "data", store, std::make_shared<MemorySecretStore>(),
                                    std::make_shared<FixedMachine>(FixedMachine::Facts{}),
                                    AppInfo{"1.4", "140", "abc", false}, false);
    // Has to come before the recording store is built: that takes env.files.folders as an
    // argument, and both it and the model must see the same fake access.
    env.files.folders = access;
    env.clock = std::make_shared<SystemClock>();
    auto recordings = std::make_shared<RecordingStore>(
        env.recordingsFolder(), std::make_shared<SettingsRecordingFolders>(env.settings), env.files.folders,
        std::make_shared<storetest::RecordedLog>(), storetest::me, env.clock, env.files.fileLocks);
    model = std::make_unique<SetupModel>(env, recordings, main);
    // The observation is kept in the fixture so that the listener stays registered. The counter is
    // not reset here, so it adds up over all models one test makes.
    heard.push_back(model->folders().markdownCopySwitchedOn.listen([this] { ++switchedOn; }));
  }

  void storeRecordingFolders(std::vector<RecordingFolderBookmark> folders) {
    settings().recording().setRecordingFolders(folders);
  }
  static RecordingFolderBookmark entry(Role role, const std::string& bookmark) {
    return {role, base::bytesOf(bookmark)};
  }

  Path root;
  // No test in this fixture drains this queue; the expectations look at the state right after each
  // call.
  base::ManualMainQueue main;
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  std::shared_ptr<RenewingAccess> access = std::make_shared<RenewingAccess>();
  std::unique_ptr<SetupModel> model;
  int switchedOn = 0;
  std::vector<base::Observation> heard;
};

// Each case tries one folder against the same roots: the chosen folder, an earlier one, and the
// data folder. The check has to work on real locations, since a trailing dot and a symbolic link
// both lead to a refusal, and it looks in one direction: a folder that contains the recordings
// folder is taken.
TEST_F(SetupModelFoldersTest, ACopyFolderInsideTheRecordingsIsRefusedAndOneBesideThemTaken) {
  std::filesystem::create_directories(root / "Meetings" / "Deep");
  std::filesystem::create_directories(root / "Old" / "Inside");
  std::filesystem::create_symlink(root / "Meetings" / "Deep", root / "LinkIntoMeetings");
  // The bytes CC 81 follow the "s" with no separator between, so this is a sibling with a
  // different name although its bytes begin with those of "Meetings".
  std::filesystem::create_directories(root / "Meetings\xCC\x81");  // "Meetings" + combining acute
  struct Case {
    const char* name;
    Path folder;
    bool taken;
  };
  const Case cases[] = {
      {"the recordings folder itself", root / "Meetings", false},
      {"a folder inside it", root / "Meetings" / "Deep", false},
      {"the same folder with a trailing dot", root / "Meetings" / "Deep" / ".", false},
      {"the data folder", root / "data", false},
      {"the own Recordings folder", root / "data" / "Recordings", false},
      {"a folder inside an earlier folder that resolves", root / "Old" / "Inside", false},
      {"a link pointing into the recordings", root / "LinkIntoMeetings", false},
      {"a sibling whose name extends the recordings folder's", root / "Meetings1", true},
      {"a folder beside every root", root / "Notes", true},
      {"a parent of the chosen recordings folder", root, true},
      {"a name differing by a combining mark", root / "Meetings\xCC\x81", true},
  };
  for (const auto& c : cases) {
    // A store of its own per case, so the bookmark looked for below cannot be left over from a
    // case that was taken.
    store = std::make_shared<MemoryStore>();
    // "Gone" is never created. Its entry shows that an earlier folder which does not resolve
    // neither blocks a choice nor hides the roots that do resolve.
    storeRecordingFolders({entry(Role::current, (root / "Meetings").string()),
                           entry(Role::earlier, (root / "Old").string()),
                           entry(Role::earlier, (root / "Gone").string())});
    make();
    // The answer, the refusal flag and the stored bookmark have to agree: a refused folder raises
    // the flag and leaves no bookmark behind.
    EXPECT_EQ(model->folders().chooseCopyFolder(c.folder), c.taken) << c.name;
    EXPECT_EQ(model->folders().copyFolderRefused(), !c.taken) << c.name;
    EXPECT_EQ(settings().library().transcriptsFolderBookmark().has_value(), c.taken) << c.name;
  }
}

TEST_F(SetupModelFoldersTest, CanonicallyEquivalentSpellingsOfARootAreInside) {
  // "Café" precomposed on disk, asked for with e + U+0301.
  std::filesystem::create_directories(root / "Caf\xC3\xA9");
  // The same letter is C3 A9 in the stored name and 65 CC 81 in the question, so a byte comparison
  // would find two different folders. "Later" does not exist, which shows that the question can be
  // asked about a path not yet on disk. Plain "Cafe" stays outside: the accent is not dropped,
  // just its spelling evened out.
  storeRecordingFolders({entry(Role::current, (root / "Caf\xC3\xA9").string())});
  make();
  EXPECT_TRUE(model->folders().isInsideRecordings(root / "Cafe\xCC\x81" / "Later"));
  EXPECT_FALSE(model->folders().isInsideRecordings(root / "Cafe"));
}

TEST_F(SetupModelFoldersTest, ARefusalLastsUntilAFolderIsTakenAndAFolderWithoutBookmarkChangesNothing) {
  make();
  EXPECT_FALSE(model->folders().chooseCopyFolder(root / "data"));
  EXPECT_TRUE(model->folders().copyFolderRefused());
  // With no bookmark to be had, the choice fails without being a refusal of its own: the flag
  // still stands from the data folder before, and no folder is stored. The later success is what
  // clears it.
  access->canBookmark = false;
  EXPECT_FALSE(model->folders().chooseCopyFolder(root / "Notes"));
  EXPECT_TRUE(model->folders().copyFolderRefused());
  EXPECT_EQ(model->folders().transcriptsFolder(), Chosen::notChosen());
  access->canBookmark = true;
  EXPECT_TRUE(model->folders().chooseCopyFolder(root / "Notes"));
  EXPECT_FALSE(model->folders().copyFolderRefused());
  EXPECT_EQ(model->folders().transcriptsFolder(), Chosen::chosen(root / "Notes"));
}

// Three outcomes are told apart: no bookmark stored, a bookmark that resolves, and a bookmark that
// is stored but leads nowhere. An earlier recordings folder alone counts as not chosen, and of two
// current entries the one listed first wins.
TEST_F(SetupModelFoldersTest, FoldersResolveAsChosenUnreachableOrNotChosen) {
  struct Case {
    const char* name;
    std::optional<std::string> copyBookmark;
    std::vector<RecordingFolderBookmark> recordings;
    Chosen copy;
    Chosen recordingsFolder;
  };
  auto notes = (root / "Notes").string();
  auto meetings = (root / "Meetings").string();
  auto gone = (root / "Gone").string();
  const Case cases[] = {
      {"nothing stored", std::nullopt, {}, Chosen::notChosen(), Chosen::notChosen()},
      {"both reachable", notes, {entry(Role::current, meetings)}, Chosen::chosen(notes), Chosen::chosen(meetings)},
      {"both gone", gone, {entry(Role::current, gone)}, Chosen::unreachable(), Chosen::unreachable()},
      {"only earlier folders",
       std::nullopt,
       {entry(Role::earlier, meetings)},
       Chosen::notChosen(),
       Chosen::notChosen()},
      {"the first current entry counts",
       std::nullopt,
       {entry(Role::earlier, notes), entry(Role::current, meetings), entry(Role::current, notes)},
       Chosen::notChosen(),
       Chosen::chosen(meetings)},
  };
  for (const auto& c : cases) {
    store = std::make_shared<MemoryStore>();
    // Without a bookmark the setting is left absent; storing an empty one would be a different
    // state from "not chosen".
    if (c.copyBookmark) settings().library().setTranscriptsFolderBookmark(base::bytesOf(*c.copyBookmark));
    storeRecordingFolders(c.recordings);
    make();
    EXPECT_EQ(model->folders().transcriptsFolder(), c.copy) << c.name;
    EXPECT_EQ(model->folders().recordingsFolder(), c.recordingsFolder) << c.name;
  }
}

TEST_F(SetupModelFoldersTest, StaleBookmarksAreRenewedAndStoredWithTheirRoles) {
  auto notes = (root / "Notes").string();
  auto meetings = (root / "Meetings").string();
  auto old = (root / "Old").string();
  settings().library().setTranscriptsFolderBookmark(base::bytesOf("stale:" + notes));
  storeRecordingFolders({entry(Role::current, "stale:" + meetings), entry(Role::earlier, old)});
  // Building the model is enough to renew; no refresh is asked for. The expectations that follow
  // read the settings first, so the fresh bookmarks must already have been written back.
  make();
  EXPECT_EQ(settings().library().transcriptsFolderBookmark(), base::bytesOf(notes));
  // Compares the whole list, so the renewal must keep the order and the roles. The earlier entry
  // was not stale and has to come through unchanged.
  EXPECT_EQ(settings().recording().recordingFolders(),
            (std::vector<RecordingFolderBookmark>{entry(Role::current, meetings), entry(Role::earlier, old)}));
  EXPECT_EQ(model->folders().transcriptsFolder(), Chosen::chosen(notes));
  EXPECT_EQ(model->folders().recordingsFolder(), Chosen::chosen(meetings));
}

TEST_F(SetupModelFoldersTest, AnUnreachableFolderComesBackAtTheNextRefresh) {
  settings().library().setTranscriptsFolderBookmark(base::bytesOf((root / "Later").string()));
  make();
  EXPECT_EQ(model->folders().transcriptsFolder(), Chosen::unreachable());
  // The directory appears while the model is alive. The stored bookmark was kept although it led
  // nowhere, so a refresh can resolve it without the person choosing again.
  std::filesystem::create_directories(root / "Later");
  model->folders().refreshFolders();
  EXPECT_EQ(model->folders().transcriptsFolder(), Chosen::chosen(root / "Later"));
}

TEST_F(SetupModelFoldersTest, ChoosingARecordingsFolderMakesItCurrentThroughTheStore) {
  make();
  model->folders().chooseRecordingsFolder(root / "Meetings");
  EXPECT_EQ(model->folders().recordingsFolder(), Chosen::chosen(root / "Meetings"));
  // Exactly one entry: the folder in use before, which was no chosen one, is not added to the list
  // as an earlier folder.
  ASSERT_EQ(settings().recording().recordingFolders().size(), 1u);
  EXPECT_EQ(settings().recording().recordingFolders()[0].role, Role::current);
  EXPECT_TRUE(model->folders().isInsideRecordings(root / "Meetings" / "x"));
}

TEST_F(SetupModelFoldersTest, MarkdownCopiesNeedACopyFolderBeforeTheyCanBeSwitchedOn) {
  make();
  // needsFolder must leave everything as it was: the model's value, the setting and the
  // announcement count.
  EXPECT_EQ(model->folders().setMarkdownCopy(true), SetupFolders::CopySwitch::needsFolder);
  EXPECT_FALSE(model->folders().markdownCopyOn());
  EXPECT_FALSE(settings().library().markdownCopyOn());
  EXPECT_EQ(switchedOn, 0);

  ASSERT_TRUE(model->folders().chooseCopyFolder(root / "Notes"));
  EXPECT_EQ(model->folders().setMarkdownCopy(true), SetupFolders::CopySwitch::done);
  // Switching on what is already on answers done but is not announced again, so the count below
  // stays at 1. Switching off is not announced either.
  EXPECT_EQ(model->folders().setMarkdownCopy(true), SetupFolders::CopySwitch::done);
  EXPECT_TRUE(model->folders().markdownCopyOn());
  EXPECT_TRUE(settings().library().markdownCopyOn());
  EXPECT_EQ(switchedOn, 1);

  EXPECT_EQ(model->folders().setMarkdownCopy(false), SetupFolders::CopySwitch::done);
  EXPECT_FALSE(settings().library().markdownCopyOn());
  EXPECT_EQ(switchedOn, 1);
}

TEST_F(SetupModelFoldersTest, ACopyFolderThatNoLongerResolvesStillAllowsTheSwitch) {
  // What counts for the switch is that a bookmark is stored, not that it resolves. A folder on a
  // drive that is not attached would otherwise demand a new choice.
  settings().library().setTranscriptsFolderBookmark(base::bytesOf((root / "Gone").string()));
  make();
  EXPECT_EQ(model->folders().setMarkdownCopy(true), SetupFolders::CopySwitch::done);
  EXPECT_TRUE(model->folders().markdownCopyOn());
}

// Three things decide: the stored version, its absence, and the copy folder. Version 4 with a
// folder turns copies on; the current version or no version at all leaves them off, even with a
// folder.
TEST_F(SetupModelFoldersTest, OlderSettingsWithACopyFolderGetCopiesSwitchedOnOnce) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> storedVersion;
    bool copyFolder;
    bool switchedOnAfter;
  };
  const Case cases[] = {
      {"settings of version 4 with a copy folder", 4, true, true},
      {"settings of version 4 without a copy folder", 4, false, false},
      {"current settings with a copy folder", Settings::currentVersion, true, false},
      {"new settings with a copy folder", std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    store = std::make_shared<MemoryStore>();
    // Written under the raw key, since the test needs a version other than the current one, or
    // none, to be there when the model is built.
    if (c.storedVersion) store->setInteger(*c.storedVersion, "settingsVersion");
    if (c.copyFolder) store->setData(base::bytesOf((root / "Notes").string()), "transcriptsFolderBookmark");
    make();
    model->folders().migrateMarkdownCopyIfNeeded();
    EXPECT_EQ(model->folders().markdownCopyOn(), c.switchedOnAfter) << c.name;
    EXPECT_EQ(settings().library().markdownCopyOn(), c.switchedOnAfter) << c.name;
    // The second call must change nothing, so calling it at each start would be harmless.
    model->folders().migrateMarkdownCopyIfNeeded();
    EXPECT_EQ(model->folders().markdownCopyOn(), c.switchedOnAfter) << c.name;
    // The migration turns copies on without the announcement a person's switch gives. The counter
    // runs on over the cases, so a single announcement would also fail the cases after it.
    EXPECT_EQ(switchedOn, 0) << c.name;
  }
}

}  // namespace
