/*
 * Exercises the typed settings against an in-memory store, checking both what a getter returns and
 * what is actually stored. Tables of cases drive the rules that many settings share: flags,
 * enumerated texts, the version step and stored forms. Single tests cover settings with rules of
 * their own, such as clamped numbers and JSON values. Tests often write through a setter and read
 * the raw store, or damage the raw store and read through a getter, so that a matching mistake in
 * both directions cannot hide. Every test builds its own store, so none depends on the order of
 * running.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "base/Base64.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "core/Settings/LaunchSettings.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/Settings/RecordingSettings.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/Settings/UpdateSettings.hpp"
#include "core/Settings/WindowSettings.hpp"

namespace {

using namespace tallowmere;

// Gives the raw store key, for tests that go behind the typed accessors.
std::string key(SettingsKey k) { return std::string(base::toText(k)); }

// A new store with a Settings over it. Constructing the Settings already stores settingsVersion,
// so the key list starts with one entry and not empty.
struct Fresh {
  // Must be declared before the settings, because members are initialized in declaration order and
  // the next one uses it.
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  Settings settings{store};
};

// --- Boolean settings: default, always written, a text of another kind reads the default ---

struct FlagCase {
  SettingsKey key;
  // The accessors are held as functions so that one test body can serve flags from different
  // groups.
  std::function<bool(const Settings&)> get;
  // A const Settings is enough for writing, because the group it returns changes the shared store
  // and not the Settings.
  std::function<void(const Settings&, bool)> set;
  // What the getter must return when nothing, or a value of another kind, is stored.
  bool fallback;
};

class FlagSettings : public ::testing::TestWithParam<FlagCase> {};

// Runs once per flag: default, opposite value, default again, then two values of the wrong kind.
TEST_P(FlagSettings, DefaultRoundTripAndStoredAsBoolean) {
  const auto& c = GetParam();
  Fresh f;
  EXPECT_EQ(c.get(f.settings), c.fallback);
  // The opposite of the default is written first, since a setter that did nothing would otherwise
  // pass unnoticed.
  c.set(f.settings, !c.fallback);
  EXPECT_EQ(f.store->boolean(key(c.key)), !c.fallback);
  EXPECT_EQ(c.get(f.settings), !c.fallback);
  c.set(f.settings, c.fallback);
  // Writing the default must still leave a stored value. For markdownCopyOn this matters to the
  // version step, which asks whether the key is present.
  EXPECT_EQ(f.store->boolean(key(c.key)), c.fallback) << "a Boolean is written, never removed";
  // For a flag whose default is false, a reader that converted the text would return true and fail
  // here.
  f.store->setString("true", key(c.key));
  EXPECT_EQ(c.get(f.settings), c.fallback);
  // The integer is chosen to mean the opposite of the default: with a default of true it is 0, so
  // a reader that converted it would return false.
  f.store->setInteger(c.fallback ? 0 : 1, key(c.key));
  EXPECT_EQ(c.get(f.settings), c.fallback) << "an integer is not a Boolean";
}

// Takes the name twice because the setter needs it with a capital: microphoneOn for the key and
// getter, MicrophoneOn after "set". The lambdas capture nothing and reach the setting through
// their argument.
#define FLAG(group, name, Name, fallback)                                           \
  FlagCase {                                                                        \
    SettingsKey::name, [](const Settings& s) { return s.group().name(); },          \
        [](const Settings& s, bool value) { s.group().set##Name(value); }, fallback \
  }
// The last argument names each case after its key's text. GoogleTest requires such names to be
// unique and made of letters, digits and underscores, so a flag may be listed only once.
INSTANTIATE_TEST_SUITE_P(
    Table, FlagSettings,
    ::testing::Values(
        FLAG(recording, microphoneOn, MicrophoneOn, true), FLAG(recording, systemAudioOn, SystemAudioOn, true),
        FLAG(recording, hasReceivedSystemAudio, HasReceivedSystemAudio, false),
        FLAG(launch, firstLaunchDone, FirstLaunchDone, false), FLAG(library, markdownCopyOn, MarkdownCopyOn, false),
        FLAG(library, showDayHeadings, ShowDayHeadings, false), FLAG(library, factsPaneShown, FactsPaneShown, true),
        FLAG(recording, screenOn, ScreenOn, false), FLAG(library, videoPaneHidden, VideoPaneHidden, false),
        FLAG(library, speakerLanesExpanded, SpeakerLanesExpanded, true),
        FLAG(library, exportIncludesRecording, ExportIncludesRecording, false),
        FLAG(launch, loginItemRegisteredOnce, LoginItemRegisteredOnce, false),
        FLAG(windows, meetingWindowShown, MeetingWindowShown, true), FLAG(recording, cameraOn, CameraOn, false),
        FLAG(account, syncOn, SyncOn, false), FLAG(windows, meetingAttendeesOpen, MeetingAttendeesOpen, true),
        FLAG(windows, meetingScreenshotsOpen, MeetingScreenshotsOpen, true),
        FLAG(library, wholeExportIncludesRecordings, WholeExportIncludesRecordings, true),
        FLAG(updates, updatesOn, UpdatesOn, true), FLAG(updates, updatesOffNoticeShown, UpdatesOffNoticeShown, false)),
    [](const auto& info) { return std::string(base::toText(info.param.key)); });
#undef FLAG

// --- Enumerated settings: exact stored texts; anything else reads the default ---

struct ChoiceCase {
  // Becomes part of the test's name, so it must be unique in the table and hold no spaces or
  // punctuation.
  const char* name;
  SettingsKey key;
  std::optional<std::string> stored;                 // none: nothing stored
  // Turning each result into text lets enums of different types share one table and one
  // comparison.
  std::function<std::string(const Settings&)> read;  // the read value as its text, "<absent>" for none
  std::string expected;
};

class ChoiceSettings : public ::testing::TestWithParam<ChoiceCase> {};

// The raw text is put straight into the store, so the getter is tested without help from its
// setter.
TEST_P(ChoiceSettings, ReadsOnlyExactTexts) {
  const auto& c = GetParam();
  Fresh f;
  // With no stored text the key is left out altogether, which tests the default.
  if (c.stored) f.store->setString(*c.stored, key(c.key));
  EXPECT_EQ(c.read(f.settings), c.expected);
}

template <typename E>
std::string optionalText(std::optional<E> value) {
  // The marker cannot be confused with a case's text here, so an absent choice is distinct from
  // every expected value in the table.
  return value ? std::string(base::toText(*value)) : "<absent>";
}
std::string engineOf(const Settings& s) { return optionalText(s.transcription().engine()); }
std::string transportOf(const Settings& s) { return optionalText(s.transcription().transcriptionTransport()); }
// Needs no absent form, because the getter has already replaced a missing or unknown text with a
// case.
std::string keyStateOf(const Settings& s) { return std::string(base::toText(s.transcription().openAIKeyState())); }
std::string qualityOf(const Settings& s) { return std::string(toText(s.recording().screenQuality())); }
std::string factsPaneOf(const Settings& s) { return std::string(base::toText(s.library().factsPaneView())); }
std::string exportOf(const Settings& s) { return std::string(base::toText(s.library().exportFormat())); }
std::string channelOf(const Settings& s) { return std::string(base::toText(s.updates().updateChannel())); }
std::string syncAnswerOf(const Settings& s) { return std::string(base::toText(s.account().recordingsSyncAnswer())); }

// Matching is exact to the letter: "OpenAI", "PDF" and "Yes" are all rejected because of their
// capitals, and "ownKey" because the stored text is "own_key". What follows a rejection depends on
// the setting: engine and transport read as absent, the rest fall back to a case, such as
// "smallest" for the quality "best".
INSTANTIATE_TEST_SUITE_P(
    Table, ChoiceSettings,
    ::testing::Values(
        ChoiceCase{"engineAbsent", SettingsKey::engine, std::nullopt, engineOf, "<absent>"},
        ChoiceCase{"engineOpenAI", SettingsKey::engine, "openai", engineOf, "openai"},
        ChoiceCase{"engineCapitalised", SettingsKey::engine, "OpenAI", engineOf, "<absent>"},
        ChoiceCase{"engineOnDevice", SettingsKey::engine, "on_this_mac", engineOf, "on_this_mac"},
        ChoiceCase{"transportOwnKey", SettingsKey::transcriptionTransport, "own_key", transportOf, "own_key"},
        ChoiceCase{"transportUnknown", SettingsKey::transcriptionTransport, "ownKey", transportOf, "<absent>"},
        ChoiceCase{"keyStateAbsent", SettingsKey::openAIKeyState, std::nullopt, keyStateOf, "none"},
        ChoiceCase{"keyStateValid", SettingsKey::openAIKeyState, "valid", keyStateOf, "valid"},
        ChoiceCase{"keyStateUnknown", SettingsKey::openAIKeyState, "good", keyStateOf, "none"},
        ChoiceCase{"qualityBalanced", SettingsKey::screenQuality, "balanced", qualityOf, "balanced"},
        ChoiceCase{"qualityBest", SettingsKey::screenQuality, "best", qualityOf, "smallest"},
        ChoiceCase{"factsPaneImages", SettingsKey::factsPaneView, "images", factsPaneOf, "images"},
        ChoiceCase{"factsPaneUnknown", SettingsKey::factsPaneView, "people", factsPaneOf, "record"},
        ChoiceCase{"exportPdf", SettingsKey::exportFormat, "pdf", exportOf, "pdf"},
        ChoiceCase{"exportOther", SettingsKey::exportFormat, "PDF", exportOf, "markdown"},
        ChoiceCase{"channelBeta", SettingsKey::updateChannel, "beta", channelOf, "beta"},
        ChoiceCase{"channelOther", SettingsKey::updateChannel, "nightly", channelOf, "release"},
        ChoiceCase{"syncAnswerYes", SettingsKey::recordingsSyncAnswer, "yes", syncAnswerOf, "yes"},
        ChoiceCase{"syncAnswerOther", SettingsKey::recordingsSyncAnswer, "Yes", syncAnswerOf, "notAsked"}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the writing direction that the table above leaves out, comparing raw stored texts with
// literals so that a changed text is noticed.
TEST(Settings, ChoicesAreWrittenAsTheirTextsAndAbsentRemoves) {
  Fresh f;
  f.settings.transcription().setEngine(TranscriptionEngine::openAI);
  f.settings.transcription().setTranscriptionTransport(TranscriptionTransportChoice::tallowmere);
  f.settings.recording().setScreenQuality(ScreenQuality::sharpest);
  f.settings.transcription().setOpenAIKeyState(OpenAIKeyState::rejected);
  EXPECT_EQ(f.store->string("engine"), "openai");
  EXPECT_EQ(f.store->string("transcriptionTransport"), "tallowmere");
  EXPECT_EQ(f.store->string("screenQuality"), "sharpest");
  EXPECT_EQ(f.store->string("openAIKeyState"), "rejected");
  // Both were stored a moment ago, so the two checks below show removal and not merely a key that
  // was never written.
  f.settings.transcription().setEngine(std::nullopt);
  f.settings.transcription().setTranscriptionTransport(std::nullopt);
  EXPECT_FALSE(f.store->string("engine"));
  EXPECT_FALSE(f.store->string("transcriptionTransport"));
}

// --- The version step ---

struct VersionCase {
  const char* name;
  // The version found on opening; none stands for a store with no version at all.
  std::optional<std::int64_t> stored;
  bool bookmark;
  // Has three states: not stored, stored false and stored true. The version step distinguishes the
  // first from the other two.
  std::optional<bool> markdownCopyOn;
  bool newer;
  bool migration;
  // The version expected in the store after construction, which differs from 19 only for a store
  // with a higher number.
  std::int64_t storedAfter;
};

class VersionStep : public ::testing::TestWithParam<VersionCase> {};

// Prepares a raw store, constructs a Settings over it, then checks the two flags, the version and
// the list of keys.
TEST_P(VersionStep, FlagsAndStoredVersion) {
  const auto& c = GetParam();
  auto store = std::make_shared<MemoryStore>();
  if (c.stored) store->setInteger(*c.stored, "settingsVersion");
  if (c.bookmark) store->setData(base::bytesOf("bookmark"), "transcriptsFolderBookmark");
  if (c.markdownCopyOn) store->setBoolean(*c.markdownCopyOn, "markdownCopyOn");
  // Taken before the constructor runs, so that a key it added or removed would show in the
  // comparison at the end.
  auto keysBefore = store->keys();

  // Construction is the step under test; the accessors below merely report what it found.
  Settings settings(store);
  EXPECT_EQ(settings.wereWrittenByANewerBuild(), c.newer);
  EXPECT_EQ(settings.needsMarkdownCopyMigration(), c.migration);
  EXPECT_EQ(store->integer("settingsVersion"), c.storedAfter);
  // The getter reads the store on each call, so it must agree with the raw value, including 20 for
  // the newer store.
  EXPECT_EQ(settings.version(), c.storedAfter);
  if (!c.stored) keysBefore.insert(keysBefore.begin() + (c.bookmark || c.markdownCopyOn ? 1 : 0), "settingsVersion");
  EXPECT_EQ(store->keys(), keysBefore) << "no other key is touched";
}

// Versions 4 and 5 with a bookmark sit on either side of the migration limit: 4 asks for it and 5
// does not. The row with the switch stored as false shows that presence, not value, prevents it.
// The row with -1 shows that a negative number takes the same branch as an old version.
INSTANTIATE_TEST_SUITE_P(Table, VersionStep,
                         ::testing::Values(VersionCase{"fresh", std::nullopt, false, std::nullopt, false, false, 19},
                                           VersionCase{"current", 19, false, std::nullopt, false, false, 19},
                                           VersionCase{"newer", 20, false, std::nullopt, true, false, 20},
                                           VersionCase{"older", 7, false, std::nullopt, false, false, 19},
                                           VersionCase{"oldWithBookmark", 4, true, std::nullopt, false, true, 19},
                                           VersionCase{"oldWithSwitch", 4, true, false, false, false, 19},
                                           VersionCase{"oldWithoutBookmark", 4, false, std::nullopt, false, false, 19},
                                           VersionCase{"fiveWithBookmark", 5, true, std::nullopt, false, false, 19},
                                           VersionCase{"negativeWithBookmark", -1, true, std::nullopt, false, true,
                                                       19}),
                         [](const auto& info) { return std::string(info.param.name); });

// Comparing stored values could not tell a rewrite of 19 from no write at all, so the writes
// themselves are counted.
TEST(Settings, CurrentVersionIsNotRewritten) {
  // A store that counts its writes shows that reading the current version writes nothing.
  struct Counting final : KeyValueStore {
    // Does the real storing, so reads and writes behave as in the other tests.
    MemoryStore inner;
    int writes = 0;
    std::optional<bool> boolean(std::string_view k) const override { return inner.boolean(k); }
    std::optional<std::int64_t> integer(std::string_view k) const override { return inner.integer(k); }
    std::optional<std::string> string(std::string_view k) const override { return inner.string(k); }
    std::optional<base::Bytes> data(std::string_view k) const override { return inner.data(k); }
    // The comma runs the count first and then the forwarded write. All five changing methods do
    // this, removal included.
    void setBoolean(bool v, std::string_view k) override { ++writes, inner.setBoolean(v, k); }
    void setInteger(std::int64_t v, std::string_view k) override { ++writes, inner.setInteger(v, k); }
    void setString(std::string_view v, std::string_view k) override { ++writes, inner.setString(v, k); }
    void setData(base::ByteView v, std::string_view k) override { ++writes, inner.setData(v, k); }
    void remove(std::string_view k) override { ++writes, inner.remove(k); }
  };
  auto store = std::make_shared<Counting>();
  // Goes directly to the inner store, so that the preparation is not counted.
  store->inner.setInteger(19, "settingsVersion");
  Settings settings(store);
  EXPECT_EQ(store->writes, 0);
}

// --- Numbers with rules ---

TEST(Settings, MaximumHoursReadOnlyTheChoices) {
  // Pairs of the hours written and the hours read back. Values outside the permitted choices read
  // as 4: 5 lies between two choices, 13 is above the largest, and 0 and -12 are below the
  // smallest.
  for (auto [stored, read] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {1, 1}, {2, 2}, {3, 3}, {6, 6}, {8, 8}, {12, 12}, {5, 4}, {0, 4}, {13, 4}, {-12, 4}}) {
    Fresh f;
    f.settings.recording().setMaximumRecordingHours(stored);
    // The rule is applied on reading, so the stored number stays as given even when the getter
    // answers 4.
    EXPECT_EQ(f.store->integer("maximumRecordingHours"), stored) << "written unchecked";
    EXPECT_EQ(f.settings.recording().maximumRecordingHours(), read) << stored;
  }
  Fresh f;
  EXPECT_EQ(f.settings.recording().maximumRecordingHours(), 4);
  // The text "12" would be a permitted choice if it were converted; it must read as the default
  // because it is not an integer.
  f.store->setString("12", "maximumRecordingHours");
  EXPECT_EQ(f.settings.recording().maximumRecordingHours(), 4);
}

// The lower limit is applied twice: the setter turns -3 into 0, and the getter turns a -7 already
// in the store into 0.
TEST(Settings, ApprovalCountsAreNeverNegative) {
  Fresh f;
  f.settings.account().setApprovalsGiven(-3);
  EXPECT_EQ(f.store->integer("approvalsGiven"), 0);
  f.settings.account().setApprovalsReceived(5);
  EXPECT_EQ(f.settings.account().approvalsReceived(), 5);
  // Bypasses the setter, which could not have stored a negative number.
  f.store->setInteger(-7, "approvalsGiven");
  EXPECT_EQ(f.settings.account().approvalsGiven(), 0);
}

TEST(Settings, VideoPaneHeightIsKeptInTenThousandths) {
  struct Case {
    double written;
    std::int64_t stored;
  };
  // The height is limited to the range 0 to 1, multiplied by 10000 and rounded. So 0.123456 gives
  // 1234.56 and is stored as 1235, 0.00005 gives 0.5 and is stored as 1, 1.7 is stored as 10000
  // and -0.2 as 0.
  for (const auto& c : {Case{0.5, 5000}, Case{0.123456, 1235}, Case{0.00005, 1}, Case{1.7, 10000}, Case{-0.2, 0},
                        Case{0.0, 0}, Case{1.0, 10000}}) {
    Fresh f;
    f.settings.library().setVideoPaneHeight(c.written);
    EXPECT_EQ(f.store->integer("videoPaneHeight"), c.stored) << c.written;
    // Precision beyond four decimals is lost on the way: 0.123456 comes back as 0.1235, so the
    // comparison uses the stored number and not the written one. The dereference relies on a
    // height having just been stored.
    EXPECT_DOUBLE_EQ(*f.settings.library().videoPaneHeight(), static_cast<double>(c.stored) / 10000) << c.written;
  }
  Fresh f;
  f.settings.library().setVideoPaneHeight(0.25);
  f.settings.library().setVideoPaneHeight(std::nullopt);
  EXPECT_FALSE(f.store->integer("videoPaneHeight"));
  // A valid height is saved first, so that the check below would find 0.25 if writing a NaN were
  // simply ignored.
  f.settings.library().setVideoPaneHeight(0.25);
  f.settings.library().setVideoPaneHeight(std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(f.settings.library().videoPaneHeight());
}

// Follows settings that have no default through absent, stored and removed again.
TEST(Settings, OptionalNumbersAndTexts) {
  Fresh f;
  EXPECT_FALSE(f.settings.updates().lastRunBuild());
  EXPECT_FALSE(f.settings.recording().cameraDevice());
  // The name is the exception here: its getter returns a plain string, so absence shows as an
  // empty one.
  EXPECT_EQ(f.settings.transcription().userName(), "");
  f.settings.updates().setLastRunBuild(412);
  f.settings.recording().setCameraDevice("usb-0001");
  f.settings.transcription().setUserName("Ann");
  EXPECT_EQ(f.store->integer("lastRunBuild"), 412);
  EXPECT_EQ(f.store->string("cameraDevice"), "usb-0001");
  EXPECT_EQ(f.store->string("userName"), "Ann");
  f.settings.updates().setLastRunBuild(std::nullopt);
  f.settings.recording().setCameraDevice(std::nullopt);
  EXPECT_FALSE(f.store->integer("lastRunBuild"));
  EXPECT_FALSE(f.store->string("cameraDevice"));
}

// --- Every other key: written under its own name, in its stored kind, and removed when absent ---

struct StoredFormCase {
  SettingsKey key;
  // Takes a value that the setting accepts, so that exactly one key must appear.
  std::function<void(Settings&)> write;
  // Where this is null the test skips the removal step, as for the enumerated settings that have a
  // default.
  std::function<void(Settings&)> clear;  // writes the absent value; none when the key is always written
  // Receives the store and the key and answers whether the value is there in the right kind; it
  // does not compare the value.
  std::function<bool(const MemoryStore&, const std::string&)> storedAsExpected;
};

class StoredForms : public ::testing::TestWithParam<StoredFormCase> {};

// Checks the key, its kind and its removal in one pass over the raw store.
TEST_P(StoredForms, KeyKindAndRemoval) {
  const auto& c = GetParam();
  Fresh f;
  // Already holds settingsVersion from the construction of the Settings, so the test compares with
  // this list and not with an empty one.
  auto before = f.store->keys();
  c.write(f.settings);
  EXPECT_TRUE(c.storedAsExpected(*f.store, key(c.key)));
  auto after = f.store->keys();
  // One entry more, together with the kind check above, means that the setter wrote under its own
  // key and no other new one.
  EXPECT_EQ(after.size(), before.size() + 1) << "exactly its own key is written";
  if (c.clear) {
    c.clear(f.settings);
    // The whole list must return to its former state, which shows that clearing removes the key
    // and leaves nothing else behind.
    EXPECT_EQ(f.store->keys(), before);
  }
}

// These predicates can tell kinds apart because the in-memory store does not convert: a text gives
// no integer, and bytes give no text.
bool isText(const MemoryStore& s, const std::string& k) { return s.string(k).has_value(); }
bool isInteger(const MemoryStore& s, const std::string& k) { return s.integer(k).has_value(); }
bool isData(const MemoryStore& s, const std::string& k) { return s.data(k).has_value(); }

// A setting with an absent form supplies a clearing function. For the folder list that form is the
// empty list; for the others it is an empty optional.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredForms,
    ::testing::Values(
        StoredFormCase{SettingsKey::engine,
                       [](Settings& s) { s.transcription().setEngine(TranscriptionEngine::openAI); },
                       [](Settings& s) { s.transcription().setEngine(std::nullopt); }, isText},
        StoredFormCase{SettingsKey::userName, [](Settings& s) { s.transcription().setUserName("Ann"); }, nullptr,
                       isText},
        StoredFormCase{SettingsKey::openAIKeyState,
                       [](Settings& s) { s.transcription().setOpenAIKeyState(OpenAIKeyState::valid); }, nullptr,
                       isText},
        StoredFormCase{SettingsKey::transcriptsFolderBookmark,
                       [](Settings& s) { s.library().setTranscriptsFolderBookmark(base::bytesOf("b")); },
                       [](Settings& s) { s.library().setTranscriptsFolderBookmark(std::nullopt); }, isData},
        StoredFormCase{SettingsKey::recordingFolders,
                       [](Settings& s) {
                         s.recording().setRecordingFolders({{RecordingFolderBookmark::Role::current, {1}}});
                       },
                       [](Settings& s) { s.recording().setRecordingFolders({}); }, isData},
        StoredFormCase{SettingsKey::meetingDetailsWindowOrigin,
                       [](Settings& s) {
                         // The struct is named in full because the setter takes an optional, and
                         // bare braces would leave the intended conversion less clear.
                         s.windows().setMeetingDetailsWindowOrigin(StoredPoint{1, 2});
                       },
                       [](Settings& s) { s.windows().setMeetingDetailsWindowOrigin(std::nullopt); }, isData},
        StoredFormCase{SettingsKey::maximumRecordingHours,
                       [](Settings& s) { s.recording().setMaximumRecordingHours(6); }, nullptr, isInteger},
        StoredFormCase{SettingsKey::libraryWindowFrame,
                       [](Settings& s) {
                         s.windows().setLibraryWindowFrame(StoredFrame{1, 2, 3, 4});
                       },
                       [](Settings& s) { s.windows().setLibraryWindowFrame(std::nullopt); }, isData},
        StoredFormCase{SettingsKey::factsPaneView,
                       [](Settings& s) { s.library().setFactsPaneView(FactsPaneView::images); }, nullptr, isText},
        StoredFormCase{SettingsKey::exportFormat, [](Settings& s) { s.library().setExportFormat(ExportFormat::pdf); },
                       nullptr, isText},
        StoredFormCase{SettingsKey::videoPaneHeight, [](Settings& s) { s.library().setVideoPaneHeight(0.5); },
                       [](Settings& s) { s.library().setVideoPaneHeight(std::nullopt); }, isInteger},
        StoredFormCase{SettingsKey::screenQuality,
                       [](Settings& s) { s.recording().setScreenQuality(ScreenQuality::balanced); }, nullptr, isText},
        StoredFormCase{SettingsKey::cameraDevice, [](Settings& s) { s.recording().setCameraDevice("cam"); },
                       [](Settings& s) { s.recording().setCameraDevice(std::nullopt); }, isText},
        StoredFormCase{SettingsKey::lastDailyStateDay,
                       [](Settings& s) { s.launch().setLastDailyStateDay("2024-05-01"); },
                       [](Settings& s) { s.launch().setLastDailyStateDay(std::nullopt); }, isText},
        StoredFormCase{SettingsKey::recordingsSyncAnswer,
                       [](Settings& s) { s.account().setRecordingsSyncAnswer(RecordingsSyncAnswer::no); }, nullptr,
                       isText},
        StoredFormCase{SettingsKey::approvalsGiven, [](Settings& s) { s.account().setApprovalsGiven(2); }, nullptr,
                       isInteger},
        StoredFormCase{SettingsKey::approvalsReceived, [](Settings& s) { s.account().setApprovalsReceived(2); },
                       nullptr, isInteger},
        StoredFormCase{SettingsKey::updateChannel,
                       [](Settings& s) { s.updates().setUpdateChannel(UpdateChannel::beta); }, nullptr, isText},
        StoredFormCase{SettingsKey::updateChannelSince,
                       [](Settings& s) { s.updates().setUpdateChannelSince("2024-05-01T10:00:00+02:00"); },
                       [](Settings& s) { s.updates().setUpdateChannelSince(std::nullopt); }, isText},
        StoredFormCase{SettingsKey::lastRunBuild, [](Settings& s) { s.updates().setLastRunBuild(7); },
                       [](Settings& s) { s.updates().setLastRunBuild(std::nullopt); }, isInteger},
        StoredFormCase{SettingsKey::updatedFromBuild, [](Settings& s) { s.updates().setUpdatedFromBuild(6); },
                       [](Settings& s) { s.updates().setUpdatedFromBuild(std::nullopt); }, isInteger},
        StoredFormCase{
            SettingsKey::transcriptionTransport,
            [](Settings& s) { s.transcription().setTranscriptionTransport(TranscriptionTransportChoice::ownKey); },
            [](Settings& s) { s.transcription().setTranscriptionTransport(std::nullopt); }, isText},
        StoredFormCase{SettingsKey::reportsNotifiedThrough,
                       [](Settings& s) {
                         // Moments are expected as text, not as integers, so that the stored value
                         // carries the timestamp's own written form.
                         s.account().setReportsNotifiedThrough(marlowgate::Timestamp{1000, 0});
                       },
                       [](Settings& s) { s.account().setReportsNotifiedThrough(std::nullopt); }, isText},
        StoredFormCase{SettingsKey::lastUpdateCheckAt,
                       [](Settings& s) {
                         s.updates().setLastUpdateCheckAt(marlowgate::Timestamp{1000, 0});
                       },
                       [](Settings& s) { s.updates().setLastUpdateCheckAt(std::nullopt); }, isText}),
    [](const auto& info) { return std::string(base::toText(info.param.key)); });

// --- JSON values ---

base::Bytes json(std::string_view text) { return base::bytesOf(text); }

// The list's order must survive storage, so it is compared as a whole vector and not element by
// element.
TEST(Settings, RecordingFoldersRoundTripInOrder) {
  Fresh f;
  // The second bookmark holds the bytes 0xFF and 0x00, which would be damaged if bookmarks were
  // handled as text or cut at a zero byte.
  std::vector<RecordingFolderBookmark> folders{
      {RecordingFolderBookmark::Role::current, base::Bytes{1, 2, 3}},
      {RecordingFolderBookmark::Role::earlier, base::Bytes{0xFF, 0x00}},
  };
  f.settings.recording().setRecordingFolders(folders);
  EXPECT_EQ(f.settings.recording().recordingFolders(), folders);
  // Finds version 19 already stored and so changes nothing. Reading equal folders through it shows
  // that the list lives in the store and not in the first object.
  Settings other(f.store);
  EXPECT_EQ(other.recording().recordingFolders(), folders) << "a second Settings over the store agrees";

  // An empty list has no stored form: the key goes away, and the getter answers a missing key with
  // an empty list again.
  f.settings.recording().setRecordingFolders({});
  EXPECT_FALSE(f.store->data("recordingFolders"));
  EXPECT_TRUE(f.settings.recording().recordingFolders().empty());
}

// Fixes the exact bytes that saved stores contain, which a round trip alone would not notice
// changing.
TEST(Settings, RecordingFoldersStoredFormIsRoleAndBase64) {
  Fresh f;
  f.settings.recording().setRecordingFolders({{RecordingFolderBookmark::Role::earlier, base::bytesOf("ab")}});
  auto stored = f.store->data("recordingFolders");
  ASSERT_TRUE(stored);
  // The two bytes of "ab" encode to "YWI=", padded to four characters. The members are expected in
  // alphabetical order, bookmark before role.
  EXPECT_EQ(base::textOf(*stored), R"([{"bookmark":"YWI=","role":"earlier"}])");
}

struct FoldersCase {
  const char* name;
  std::string stored;
  // How many elements the getter should still return from the damaged text.
  std::size_t readable;
};

class DamagedFolders : public ::testing::TestWithParam<FoldersCase> {};

// One bad element is left out; the good ones survive, and so survive the next change of the list.
TEST_P(DamagedFolders, GoodElementsSurviveTheNextWrite) {
  const auto& c = GetParam();
  Fresh f;
  // Damaged JSON can only be placed here directly, since the setter writes well-formed lists.
  f.store->setData(json(c.stored), "recordingFolders");
  auto folders = f.settings.recording().recordingFolders();
  EXPECT_EQ(folders.size(), c.readable);
  // Repeats what a caller does to add a folder: read the list, append, write it all back. Whatever
  // the reader leaves out is therefore gone from the store after the write.
  folders.push_back({RecordingFolderBookmark::Role::current, base::bytesOf("new")});
  f.settings.recording().setRecordingFolders(folders);
  // The new element joins the readable ones: 1 + 1 = 2 for a list with one bad element, 0 + 1 = 1
  // where nothing could be read.
  EXPECT_EQ(f.settings.recording().recordingFolders().size(), c.readable + 1);
}

// The first four rows damage one element and keep its neighbour, whether through an unknown role,
// a missing member, bad Base64 or an element that is no object. The last two fail as a whole: one
// does not parse, and the other is a lone object, which is not accepted as a list of one.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFolders,
    ::testing::Values(
        FoldersCase{"unknownRole", R"([{"role":"later","bookmark":"YQ=="},{"role":"current","bookmark":"Yg=="}])", 1},
        FoldersCase{"missingBookmark", R"([{"role":"earlier"},{"role":"current","bookmark":"Yg=="}])", 1},
        FoldersCase{"notBase64", R"([{"role":"earlier","bookmark":"%%"},{"role":"current","bookmark":"Yg=="}])", 1},
        FoldersCase{"elementNotAnObject", R"([7,{"role":"current","bookmark":"Yg=="}])", 1},
        FoldersCase{"notJSON", "[{", 0}, FoldersCase{"notAList", R"({"role":"current","bookmark":"Yg=="})", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Settings, WindowPlacesNeedEveryMember) {
  Fresh f;
  // The fractional height shows that frames are kept as floating-point numbers and not rounded.
  f.settings.windows().setLibraryWindowFrame(StoredFrame{10, 20, 800, 600.5});
  EXPECT_EQ(f.settings.windows().libraryWindowFrame(), (StoredFrame{10, 20, 800, 600.5}));
  // Lacks the height, so the three readable numbers are given up as well.
  f.store->setData(json(R"({"x":1,"y":2,"width":3})"), "libraryWindowFrame");
  EXPECT_FALSE(f.settings.windows().libraryWindowFrame());
  // Members are found by name, so putting y before x makes no difference; negative and fractional
  // values are accepted.
  f.store->setData(json(R"({"y":2.5,"x":-1})"), "meetingDetailsWindowOrigin");
  EXPECT_EQ(f.settings.windows().meetingDetailsWindowOrigin(), (StoredPoint{-1, 2.5}));
  // The x is a text that looks like a number. It is not converted, and the whole point reads as
  // absent.
  f.store->setData(json(R"({"x":"1","y":2})"), "meetingDetailsWindowOrigin");
  EXPECT_FALSE(f.settings.windows().meetingDetailsWindowOrigin());
}

// Both parts store a good place first, so that the final checks show a removal.
TEST(Settings, AFrameWithoutJSONFormRemovesTheKey) {
  Fresh f;
  f.settings.windows().setLibraryWindowFrame(StoredFrame{1, 2, 3, 4});
  // JSON has no way to write infinity. One such member is enough to remove the key, so the earlier
  // frame does not linger as if it were current.
  f.settings.windows().setLibraryWindowFrame(StoredFrame{std::numeric_limits<double>::infinity(), 2, 3, 4});
  EXPECT_FALSE(f.store->data("libraryWindowFrame"));
  f.settings.windows().setMeetingDetailsWindowOrigin(StoredPoint{1, 2});
  f.settings.windows().setMeetingDetailsWindowOrigin(std::nullopt);
  EXPECT_FALSE(f.store->data("meetingDetailsWindowOrigin"));
}

TEST(Settings, MomentsAreTimestampTexts) {
  Fresh f;
  auto moment = marlowgate::Timestamp{1'700'000'000'123, 3600};
  f.settings.updates().setLastUpdateCheckAt(moment);
  // The stored text must be the timestamp's own text, and the next check shows that parsing it
  // gives back an equal moment.
  EXPECT_EQ(f.store->string("lastUpdateCheckAt"), moment.text());
  EXPECT_EQ(f.settings.updates().lastUpdateCheckAt(), moment);
  // A text that is no timestamp reads as absent and not as some default moment.
  f.store->setString("yesterday", "reportsNotifiedThrough");
  EXPECT_FALSE(f.settings.account().reportsNotifiedThrough());
  f.settings.updates().setLastUpdateCheckAt(std::nullopt);
  EXPECT_FALSE(f.store->string("lastUpdateCheckAt"));
}

// Stores settings of two kinds and one foreign entry, then erases.
TEST(Settings, EveryKeyIsErasedVersionIncluded) {
  Fresh f;
  f.settings.account().setSyncOn(true);
  f.settings.transcription().setUserName("Ann");
  // Not a name in the key table, so erasing has to leave it in place.
  f.store->setString("kept", "notASetting");
  Settings::eraseAll(*f.store);
  // One entry remains, which also shows that settingsVersion, written when the Settings was
  // constructed, is gone.
  EXPECT_EQ(f.store->keys(), (std::vector<std::string>{"notASetting"}));
  // Ties the number of cases to the table's declared size, so adding a setting means changing this
  // number too.
  EXPECT_EQ(base::allCases<SettingsKey>().size(), 46u);
}

}  // namespace
