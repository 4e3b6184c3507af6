/*
 * Drives the setup model through sign-in, transport choice, consent, the own key and the monthly
 * allowance, and checks the route, the readiness and the calls of the change hook that follow. The
 * fixture builds a model over fakes for the service, the key check, the clock and the stores, and
 * keeps hold of the ledger and route objects the model shares, so a test can act on them from
 * outside. Background work runs at once, while work posted to the main queue waits until a helper
 * drains it. Fakes and stored values must be in place before make(), and a second make() over the
 * same stores stands for a relaunch.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/Files.hpp"
#include "base/MainQueue.hpp"
#include "core/App/SetupModel.hpp"
#include "core/App/tests/AppProbes.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Configuration/RemoteConfigHolder.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Recordings/tests/RecordingStoreTestSupport.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/SettingsRecordingFolders.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/Transcription/TranscriptionRouteHolder.hpp"
#include "packages/config/tests/ConfigFixtures.hpp"
#include "packages/consent/ConsentLedger.hpp"
#include "packages/logging/Log.hpp"

namespace {

using namespace tallowmere;
using marlowgate::ConsentState;
using Requirement = TranscriptionReadiness::Requirement;
using Transport = TranscriptionTransportChoice;
using Key = SetupModel::KeyField;

// Has an address but answers both requests as unreachable. Tests that need an allowance therefore
// give the model a fetchAllowance of their own, and clearing the address makes the service one
// without transcription.
class FakeService final : public ServiceClient {
 public:
  std::optional<std::string> address = "https://api.example.org/";
  std::optional<std::string> transcriptionBaseURL() const override { return address; }
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
};

class ScriptedKeyCheck final : public OpenAIKeyChecking {
 public:
  KeyCheckOutcome outcome = KeyCheckOutcome::valid;
  // Keeps each text it was asked about, so a test can prove that a key was trimmed before the
  // check or was not sent at all.
  std::vector<std::string> checked;
  KeyCheckOutcome check(const std::string& key) override {
    checked.push_back(key);
    return outcome;
  }
};

// Fails each call with an error. That is not the same as a read that succeeds and finds no item,
// which is what an empty memory store gives.
class RefusingSecrets final : public SecretStore {
 public:
  SecretResult<std::optional<base::Bytes>> read(SecretAccount) override { return std::unexpected(SecretFailure{-25}); }
  SecretResult<void> write(base::ByteView, SecretAccount) override { return std::unexpected(SecretFailure{-25}); }
  SecretResult<void> remove(SecretAccount) override { return std::unexpected(SecretFailure{-25}); }
};

class SetupModelTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Names the folder without creating it, so a test starts with no ledger or log from another
    // run.
    folder = std::filesystem::temp_directory_path() / ("setup-model-" + base::UUID::random().text());
  }
  void TearDown() override {
    model.reset();
    // The folder of the last case is not yet in the list; useFreshFolder adds a folder when it
    // moves on from it.
    used.push_back(folder);
    for (const auto& each : used) removeWhileWritesSettle(each);
  }

  // Each case of a table starts on an empty data folder of its own: the kept log of the case
  // before may still be written behind the model that was let go.
  void useFreshFolder() {
    model.reset();
    used.push_back(folder);
    folder = std::filesystem::temp_directory_path() / ("setup-model-" + base::UUID::random().text());
  }

  // A background write may rename its file into the folder while it is being removed.
  static void removeWhileWritesSettle(const std::filesystem::path& path) {
    // Both calls report through the error_code, so a failed removal leads to another attempt and
    // not to an exception. After 50 attempts the folder is left behind without failing the test.
    std::error_code error;
    for (int attempt = 0; attempt < 50 && std::filesystem::exists(path, error); ++attempt)
      std::filesystem::remove_all(path, error);
  }

  // Uses the fixture's current folder, store, secrets, service and key check. Replacing one of
  // them in a test has no effect on the model until this is called again.
  void make() {
    model.reset();
    // The lambda asks the manual clock at each call, so manual->setNow moves the time of a model
    // that already exists.
    auto env = AppEnvironment::make(folder, store, secrets, std::make_shared<FixedMachine>(FixedMachine::Facts{}),
                                    AppInfo{"1.4", "140", "abc", false}, false, [this] { return manual->now(); });
    env.account.service = service;
    env.transcription.keyCheck = keyCheck;
    env.clock = std::make_shared<SystemClock>(manual);
    // These are the very objects the model works with, taken anew for each model; after another
    // make() the ledger of the model before is no longer the one to look at.
    ledger = env.consentLedger;
    route = env.transcription.transcriptionRoute;
    auto recordings = std::make_shared<RecordingStore>(
        env.recordingsFolder(), std::make_shared<SettingsRecordingFolders>(env.settings), env.files.folders,
        std::make_shared<storetest::RecordedLog>(), storetest::me, env.clock, env.files.fileLocks);
    model = std::make_unique<SetupModel>(env, recordings, main);
    // Runs the work on the calling thread, so no test has to wait for a key check. Without this
    // the expectations could run before the check had answered.
    model->background = [](SetupModel::Work work) { work(); };
    heard.push_back(model->transcriptionSetupChanged.listen([this] { ++setupChanged; }));
  }

  void record(TallowmerePurpose purpose, ConsentState state) {
    // In a helper a failed ASSERT ends just the helper, not the test that called it; the test goes
    // on and reports its own failures too.
    ASSERT_TRUE(ledger->record(marlowgate::ConsentRecord{purposeID(purpose), state,
                                                         marlowgate::Timestamp::inLocalZone(manual->now()), 4, "1.4",
                                                         marlowgate::ChangedBy::person, std::nullopt}));
    // Lets the model hear of the new record. Readiness asked for before this drain could still
    // rest on the old consent.
    main.drain();
  }
  // Gives the last record as written, or nullopt if there is none. This can differ from what the
  // ledger allows, so tests on permission ask ledger->allows instead.
  std::optional<ConsentState> newest(TallowmerePurpose purpose) const {
    auto found = ledger->latest(purposeID(purpose));
    return found ? std::optional(found->state) : std::nullopt;
  }
  // The outcome is set first because the check runs inside enterKey. Each call sets it again, so a
  // rejection in one call does not carry over to the next.
  void saveKey(const std::string& text, KeyCheckOutcome outcome = KeyCheckOutcome::valid) {
    keyCheck->outcome = outcome;
    model->ownKey().enterKey(text);
    main.drain();
  }
  std::optional<Requirement> missing() const { return model->readiness().missingRequirement(); }

  std::filesystem::path folder;
  std::vector<std::filesystem::path> used;
  base::ManualMainQueue main;
  std::shared_ptr<base::ManualClock> manual = std::make_shared<base::ManualClock>();
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  // Held as the base type so that a test can put in a store that refuses.
  std::shared_ptr<SecretStore> secrets = std::make_shared<MemorySecretStore>();
  std::shared_ptr<FakeService> service = std::make_shared<FakeService>();
  std::shared_ptr<ScriptedKeyCheck> keyCheck = std::make_shared<ScriptedKeyCheck>();
  std::shared_ptr<marlowgate::ConsentLedger> ledger;
  std::shared_ptr<TranscriptionRouteHolder> route;
  std::unique_ptr<SetupModel> model;
  // Neither make() nor useFreshFolder() resets this. Tests over several steps compare it with the
  // value from before the step.
  int setupChanged = 0;
  std::vector<base::Observation> heard;
};

TEST_F(SetupModelTest, SignedInWithoutAKeyTheMakersRouteIsTakenAndItsDefaultsRecordedOnce) {
  make();
  // The first argument is the signed-in state; the second says whether a change may call the hook.
  // With false the route changes but the hook stays quiet, as the last expectation shows.
  model->accountChanged(true, false);
  EXPECT_EQ(model->transport(), Transport::tallowmere);
  EXPECT_EQ(model->route(), TranscriptionRoute(TallowmereRoute{"https://api.example.org/"}));
  // The shared holder must carry the same route as the model, since the holder is what is handed
  // around outside it.
  EXPECT_EQ(route->route(), model->route());
  // The defaults are recorded for both purposes, as defaultOn and not as granted: the person has
  // not chosen anything yet.
  EXPECT_EQ(newest(TallowmerePurpose::tallowmereTranscription), ConsentState::defaultOn);
  EXPECT_EQ(newest(TallowmerePurpose::openaiTranscription), ConsentState::defaultOn);
  EXPECT_EQ(ledger->latest(purposeID(TallowmerePurpose::tallowmereTranscription))->wordsVersion, 1);
  auto count = ledger->consentRecords().size();
  // Resolving again finds the records already there. Without that rule the ledger would grow at
  // each resolve.
  model->resolveTransport();
  EXPECT_EQ(ledger->consentRecords().size(), count);
  EXPECT_TRUE(model->readiness().isReady());
  EXPECT_EQ(setupChanged, 0);  // no kick
}

TEST_F(SetupModelTest, ReadinessNamesTheFirstMissingRequirement) {
  struct Case {
    const char* name;
    std::function<void(SetupModelTest&)> arrange;
    std::optional<Requirement> expected;
  };
  // Makes an arrange step that decodes a good configuration document with one kill switch added
  // and applies it to the model. The step uses t.model, so it can run only after make().
  auto switchOff = [](const char* feature) {
    return [feature](SetupModelTest& t) {
      auto object = configfixtures::goodDocument();
      object["killSwitches"] = marlowgate::JSONArray{marlowgate::JSONObject{{"feature", feature}, {"message", "m"}}};
      auto document = marlowgate::ConfigDocument::decode(base::bytesOf(configfixtures::text(object)));
      t.model->remoteConfigApplied(RemoteConfig{*document});
    };
  };
  // The order of the requirements shows where two are missing at once: with the engine switched
  // off and no key saved, the switch is named, not the key. An unchecked key is enough to be
  // ready; a rejected one is not.
  const Case cases[] = {
      {"signed out without a key", [](SetupModelTest&) {}, Requirement::openAIKey},
      {"own key unchecked", [](SetupModelTest& t) { t.saveKey("sk-abcd", KeyCheckOutcome::couldNotCheck); },
       std::nullopt},
      {"own key rejected later",
       [](SetupModelTest& t) {
         // Saved as valid first, so what makes the key count as missing is the later rejection and
         // not the check.
         t.saveKey("sk-abcd");
         t.model->ownKey().markKeyRejected();
       },
       Requirement::openAIKey},
      {"engine switched off", switchOff("openai_transcription"), Requirement::engineSwitchedOff},
      {"another engine switched off",
       [&](SetupModelTest& t) {
         // The key is needed here: without it the answer would be a missing key, and the case
         // would not show that a switch for another engine is ignored.
         t.saveKey("sk-abcd");
         switchOff("local_transcription")(t);
       },
       std::nullopt},
      {"maker's route chosen, no transcription address",
       [](SetupModelTest& t) {
         // The address goes before the sign-in, so the model finds none when it works out the
         // route.
         t.service->address = std::nullopt;
         t.model->accountChanged(true, false);
         t.model->chooseTransport(Transport::tallowmere);
       },
       Requirement::serviceNotOffered},
      {"the service said it is not offered",
       [](SetupModelTest& t) {
         t.model->accountChanged(true, false);
         t.model->chooseTransport(Transport::tallowmere);
         t.model->setServiceSaidNotOffered(true);
       },
       Requirement::serviceNotOffered},
      {"consent withdrawn",
       [](SetupModelTest& t) {
         // Saving a valid key records a grant, so the withdrawal that follows takes back something
         // that was really given.
         t.saveKey("sk-abcd");
         t.record(TallowmerePurpose::openaiTranscription, ConsentState::withdrawn);
       },
       Requirement::openAITakenBack},
      {"maker's route without its consent",
       [](SetupModelTest& t) {
         // Without consent for the maker's route the model falls back to the own key. None is
         // saved, so the key is what is missing, and the withdrawal itself is not named.
         t.model->accountChanged(true, false);
         t.record(TallowmerePurpose::tallowmereTranscription, ConsentState::withdrawn);
       },
       Requirement::openAIKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Folder, settings, secrets and service are all replaced before make(); a consent ledger or
    // key left by the case before would change which requirement comes first.
    useFreshFolder();
    store = std::make_shared<MemoryStore>();
    secrets = std::make_shared<MemorySecretStore>();
    service = std::make_shared<FakeService>();
    make();
    c.arrange(*this);
    EXPECT_EQ(missing(), c.expected);
  }
}

TEST_F(SetupModelTest, AWithdrawnConsentWithAnOnDeviceEngineSavedElsewhereIsNotChosen) {
  // The saved engine is reported as such but not used: the model goes on with OpenAI. The
  // difference shows once consent is withdrawn, when the answer is "not chosen" where the same
  // steps without this setting give "taken back".
  store->setString("on_this_mac", "engine");
  make();
  EXPECT_TRUE(model->onThisComputerSaved());
  EXPECT_EQ(model->engine(), TranscriptionEngine::openAI);
  saveKey("sk-abcd");
  record(TallowmerePurpose::openaiTranscription, ConsentState::withdrawn);
  EXPECT_EQ(missing(), Requirement::openAINotChosen);
}

TEST_F(SetupModelTest, ChoosingATransportRecordsItsConsentsAndCallsTheHookOnce) {
  make();
  // The consent is already granted here, so the choice that follows has to bring exactly one call
  // of the hook and no second grant on repetition.
  record(TallowmerePurpose::openaiTranscription, ConsentState::granted);
  model->chooseTransport(Transport::ownKey);
  EXPECT_EQ(setupChanged, 1);
  auto count = ledger->consentRecords().size();
  model->chooseTransport(Transport::ownKey);  // already chosen and granted: nothing
  EXPECT_EQ(setupChanged, 1);
  EXPECT_EQ(ledger->consentRecords().size(), count);

  record(TallowmerePurpose::openaiTranscription, ConsentState::withdrawn);
  model->chooseTransport(Transport::ownKey);  // only the consent was missing
  EXPECT_EQ(newest(TallowmerePurpose::openaiTranscription), ConsentState::granted);
  EXPECT_EQ(setupChanged, 2);
}

// A "no" that could not be written leaves a "yes" as the newest record while the ledger allows
// nothing; the person's next choice must record its grant again instead of taking it as given.
TEST_F(SetupModelTest, AChoiceAfterAWithdrawalThatCouldNotBeWrittenGrantsAgain) {
  struct Case {
    const char* name;
    bool signedIn;
    Transport transport;
    TallowmerePurpose withdrawn;
    std::function<void(SetupModel&)> choose;
  };
  // One case for each route, because each rests on a consent of its own and is chosen through a
  // different call.
  const Case cases[] = {
      {"choosing the own key", false, Transport::ownKey, TallowmerePurpose::openaiTranscription,
       [](SetupModel& model) { model.chooseTransport(Transport::ownKey); }},
      {"switching the maker's transcription on", true, Transport::tallowmere,
       TallowmerePurpose::tallowmereTranscription,
       [](SetupModel& model) { model.tallowmereTranscriptionSwitched(true); }},
  };
  // Works out the path at each call, since useFreshFolder gives every case another folder.
  const auto ledgerFile = [this] { return folder / "consent-ledger.jsonl"; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useFreshFolder();
    make();
    saveKey("sk-abcd");
    model->accountChanged(c.signedIn, false);
    // Puts the model on the route under test, with its consent given, so that the loss of
    // readiness further down can come from nothing but the withdrawal.
    model->chooseTransport(c.transport);
    ASSERT_TRUE(model->readiness().isReady());

    // The file refuses the withdrawal (a newer program took it over), then becomes writable again.
    const std::string newer =
        R"({"formatVersion":3,"kind":"consent-ledger","userID":"6C0F1E1A-0000-4000-8000-000000000001"})"
        "\n";
    ASSERT_TRUE(base::files::writeAtomically(ledgerFile(), std::string_view(newer)));
    // The record is refused, yet the model must stop being ready: a "no" counts even when it
    // cannot be written down.
    ASSERT_FALSE(ledger->record(marlowgate::ConsentRecord{purposeID(c.withdrawn), ConsentState::withdrawn,
                                                          marlowgate::Timestamp::inLocalZone(manual->now()), 4, "1.4",
                                                          marlowgate::ChangedBy::person, std::nullopt}));
    main.drain();
    ASSERT_FALSE(model->readiness().isReady());
    // With the foreign file out of the way the next record can be written. The ledger object is
    // still the same one and still remembers that it allows nothing.
    std::filesystem::remove(ledgerFile());

    c.choose(*model);
    // Asks what the ledger allows, not for its newest record, because that was a "yes" all along
    // and would pass without a new grant.
    EXPECT_TRUE(ledger->allows(purposeID(c.withdrawn)));
    EXPECT_TRUE(model->readiness().isReady());
  }
}

TEST_F(SetupModelTest, LeavingTheMakersRouteClearsTheAllowanceMarkForGood) {
  make();
  model->accountChanged(true, false);
  model->chooseTransport(Transport::tallowmere);
  // Sets an answer from the service on purpose, so there is something to forget when the route is
  // left.
  model->setServiceSaidNotOffered(false);
  model->markAllowanceUsed();
  ASSERT_TRUE(model->allowanceUsedUntil());
  EXPECT_TRUE(model->allowanceHeld());
  model->chooseTransport(Transport::ownKey);
  EXPECT_FALSE(model->allowanceUsedUntil());
  EXPECT_FALSE(probeOf(*model).serviceSaidNotOffered());
  // Coming back must not revive the mark. If it were merely hidden while the own key was in use,
  // it would hold records back again here.
  model->chooseTransport(Transport::tallowmere);
  EXPECT_FALSE(model->allowanceUsedUntil());
  EXPECT_FALSE(model->allowanceHeld());
}

TEST_F(SetupModelTest, AccountChangesCallTheHookOnlyWhenKickedAndSomethingChanged) {
  make();
  model->accountChanged(true, false);
  EXPECT_EQ(setupChanged, 0);
  // Same state as before but with the kick allowed: permission alone does not call the hook, a
  // change is needed as well. The sign-out after it has both.
  model->accountChanged(true, true);  // nothing changed
  EXPECT_EQ(setupChanged, 0);
  model->accountChanged(false, true);
  EXPECT_EQ(setupChanged, 1);
  EXPECT_EQ(route->route(), TranscriptionRoute(OpenAIRoute{}));
}

TEST_F(SetupModelTest, TheOwnKeyIsTrimmedCheckedAndKeptOnlyAsItsLastFour) {
  make();
  saveKey("  sk-proj-1234wxyz \n");
  // The check gets the text without its outer spaces and line break, and the secret store keeps
  // that same text. The field holds just "wxyz" and the state.
  EXPECT_EQ(keyCheck->checked, (std::vector<std::string>{"sk-proj-1234wxyz"}));
  EXPECT_EQ(model->ownKey().key(), Key::saved("wxyz", OpenAIKeyState::valid));
  // Two steps to the bytes: the first gives the result of the read, the second the item in it. The
  // whole key is found here and nowhere in the settings, which keep a state word.
  EXPECT_EQ(base::textOf(**secrets->read(SecretAccount::openAIKey)), "sk-proj-1234wxyz");
  EXPECT_EQ(store->string("openAIKeyState"), "valid");
  EXPECT_EQ(newest(TallowmerePurpose::openaiTranscription), ConsentState::granted);
  EXPECT_EQ(setupChanged, 1);

  saveKey("   ");  // only spaces: nothing
  EXPECT_EQ(keyCheck->checked.size(), 1u);

  // A new model over the same store and secrets. The last four letters come from the secret and
  // the state from the settings, with no further check needed to show them.
  make();  // read back at launch
  EXPECT_EQ(model->ownKey().key(), Key::saved("wxyz", OpenAIKeyState::valid));
}

TEST_F(SetupModelTest, KeysFieldFollowsChecksAndReplacements) {
  struct Case {
    const char* name;
    std::optional<std::string> earlier;  // a key saved before, then replaced
    std::string typed;
    KeyCheckOutcome outcome;
    Key expected;
    bool refused;
    std::optional<std::string> stored;
  };
  // A rejected key is not stored; with an earlier key the field goes back to that one and the
  // refusal is flagged separately. An outcome that decides nothing keeps the new key as unchecked,
  // along with the reason where one is known. A key shorter than four letters, such as "abc", is
  // shown whole.
  const Case cases[] = {
      {"short key", std::nullopt, "abc", KeyCheckOutcome::valid, Key::saved("abc", OpenAIKeyState::valid), false,
       "abc"},
      {"refused without an earlier key", std::nullopt, "sk-bad1", KeyCheckOutcome::rejected, Key::notValid(), false,
       std::nullopt},
      {"refused replacement", "sk-good", "sk-bad1", KeyCheckOutcome::rejected,
       Key::saved("good", OpenAIKeyState::valid), true, "sk-good"},
      {"an answer that is neither yes nor no", std::nullopt, "sk-abcd", KeyCheckOutcome::couldNotCheck,
       Key::saved("abcd", OpenAIKeyState::unchecked), false, "sk-abcd"},
      {"no answer", std::nullopt, "sk-abcd", KeyCheckOutcome::noAnswer,
       Key::saved("abcd", OpenAIKeyState::unchecked, Key::Unchecked::noAnswer), false, "sk-abcd"},
      {"the server's certificate not trusted", std::nullopt, "sk-abcd", KeyCheckOutcome::certificateRefused,
       Key::saved("abcd", OpenAIKeyState::unchecked, Key::Unchecked::certificateRefused), false, "sk-abcd"},
      {"accepted replacement", "sk-good", "sk-next", KeyCheckOutcome::valid, Key::saved("next", OpenAIKeyState::valid),
       false, "sk-next"},
      // It would go into a request header: never sent, refused as it stands.
      {"control character", std::nullopt,
       "sk-a\x01"
       "bc",
       KeyCheckOutcome::valid, Key::notValid(), false, std::nullopt},
      {"not ASCII", "sk-good", "sk-\xC3\xA9t\xC3\xA9", KeyCheckOutcome::valid,
       Key::saved("good", OpenAIKeyState::valid), true, "sk-good"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useFreshFolder();
    secrets = std::make_shared<MemorySecretStore>();
    store = std::make_shared<MemoryStore>();
    keyCheck = std::make_shared<ScriptedKeyCheck>();
    make();
    if (c.earlier) {
      saveKey(*c.earlier);
      // Empties the field for typing but leaves the stored key in place, which is why a refused
      // replacement can return to "sk-good".
      model->ownKey().replaceKey();
      EXPECT_EQ(model->ownKey().key(), Key::empty());
    }
    // Taken after the earlier key was saved, so its check is not counted against the typed one.
    auto checksBefore = keyCheck->checked.size();
    saveKey(c.typed, c.outcome);
    EXPECT_EQ(model->ownKey().key(), c.expected);
    EXPECT_EQ(model->ownKey().replacementRefused(), c.refused);
    auto stored = secrets->read(SecretAccount::openAIKey);
    EXPECT_EQ(*stored ? std::optional(base::textOf(**stored)) : std::nullopt, c.stored);
    // The scripted answer for these two is valid, so a key that did slip through to the check
    // would be accepted. The count proves that it was turned away before.
    if (std::string(c.name) == "control character" || std::string(c.name) == "not ASCII") {
      EXPECT_EQ(keyCheck->checked.size(), checksBefore);
    }
  }
  // Works on the model the last case left behind, whose replacement was refused. A case added
  // after "not ASCII" that ends without a refusal would make this expectation pass for nothing.
  model->ownKey().keyWasEdited();
  EXPECT_FALSE(model->ownKey().replacementRefused());
}

// A key kept unchecked (the check could not reach the service) that a transcription then used is
// valid from then on, in the field and in the settings; a rejected key stays rejected.
TEST_F(SetupModelTest, AKeyThatTranscribedIsNoLongerShownAsUnchecked) {
  struct Case {
    const char* name;
    KeyCheckOutcome checked;
    bool rejectedSince;
    OpenAIKeyState after;
  };
  // The first three end as valid whatever the check had said. In the last one the rejection comes
  // between the check and the success, and it has to win.
  const Case cases[] = {
      {"certificate not trusted at the check", KeyCheckOutcome::certificateRefused, false, OpenAIKeyState::valid},
      {"no answer at the check", KeyCheckOutcome::noAnswer, false, OpenAIKeyState::valid},
      {"valid at the check", KeyCheckOutcome::valid, false, OpenAIKeyState::valid},
      {"refused by a transcription since", KeyCheckOutcome::couldNotCheck, true, OpenAIKeyState::rejected},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useFreshFolder();
    secrets = std::make_shared<MemorySecretStore>();
    store = std::make_shared<MemoryStore>();
    keyCheck = std::make_shared<ScriptedKeyCheck>();
    make();
    saveKey("sk-abcd", c.checked);
    if (c.rejectedSince) model->ownKey().markKeyRejected();
    model->ownKey().markKeyWorked();
    EXPECT_EQ(model->ownKey().key().state, c.after);
    // Read from the store and not from the model, so that a state changed just in the field would
    // be noticed.
    EXPECT_EQ(Settings(store).transcription().openAIKeyState(), c.after);
  }
}

TEST_F(SetupModelTest, ASecretStoreThatRefusesLeavesFieldAndSettingsAlone) {
  secrets = std::make_shared<RefusingSecrets>();
  // A state word is planted without a key to go with it. It also serves as the marker: if a failed
  // save or removal touched the settings, the word would no longer be "valid".
  store->setString("valid", "openAIKeyState");
  make();
  EXPECT_EQ(model->ownKey().key(), Key::empty());  // a state word without a readable item
  saveKey("sk-abcd");
  EXPECT_EQ(model->ownKey().key(), Key::empty());
  EXPECT_EQ(store->string("openAIKeyState"), "valid");
  // The removal fails in the store, so the state has to stay: clearing it would claim that a key
  // is gone which is still there.
  model->ownKey().removeKey();
  EXPECT_EQ(store->string("openAIKeyState"), "valid");
}

TEST_F(SetupModelTest, AllowanceFromHeadersRefreshesAndTheMonthEnd) {
  make();
  model->accountChanged(true, false);
  using namespace std::chrono;
  auto monthEnd = sys_days{year{2027} / January / 1};
  int fetches = 0;
  // The first number is the seconds used and the second those given per month, so 3600 of 3600 is
  // used up. With 1800 of 3600 there are seconds left, and that lifts the mark further down.
  std::optional<TranscriptionAllowanceAnswer> answer = TranscriptionAllowanceAnswer{3600, 3600, monthEnd};
  // Answers within the call, and captures by reference, so assigning a new answer changes what the
  // next refresh gets.
  model->fetchAllowance = [&](auto done) {
    ++fetches;
    done(answer);
  };
  model->refreshAllowance();
  EXPECT_EQ(model->allowance(), (SetupModel::Allowance{3600, 3600, monthEnd}));
  // This source carries the two counts but no date. The month end learned from the fetch has to
  // survive, as the mark set next is dated by it.
  model->allowanceSeen({1200, 3600});
  EXPECT_EQ(model->allowance(), (SetupModel::Allowance{1200, 3600, monthEnd}));

  model->markAllowanceUsed();
  EXPECT_EQ(model->allowanceUsedUntil(), SetupModel::Date(monthEnd));
  model->refreshAllowance();  // still used up: the mark stays
  EXPECT_TRUE(model->allowanceUsedUntil());
  answer = TranscriptionAllowanceAnswer{1800, 3600, monthEnd};
  // Steps before may have called the hook too, so just the difference over this refresh is
  // checked: lifting the mark lets waiting work go on, and that takes one call.
  auto before = setupChanged;
  model->refreshAllowance();
  EXPECT_FALSE(model->allowanceUsedUntil());
  EXPECT_EQ(setupChanged, before + 1);

  model->chooseTransport(Transport::ownKey);
  auto count = fetches;
  model->refreshAllowance();  // the direct route never asks
  EXPECT_EQ(fetches, count);
}

// A service that offers no transcription answers the allowance with no seconds a month: its route
// is known not offered from the sign-in on, before any record is sent, and comes back, kicking
// the queue, once the service has seconds to give.
TEST_F(SetupModelTest, AServiceWithNoSecondsToGiveOffersNoTranscriptionUntilItHasThem) {
  struct Step {
    const char* name;
    std::int64_t capSeconds;
    bool offered;
    int kicks;  // calls of the hook since the step before
  };
  // A kick belongs to a change of the offer, not to each answer: 0 seconds to 72000 calls the
  // hook, the same number again does not.
  const std::vector<Step> steps{
      {"signed in to a service without transcription", 0, false, 1},
      {"asked again, still none", 0, false, 0},
      {"its owner set transcription up", 72000, true, 1},
      {"asked again, still offered", 72000, true, 0},
  };
  make();
  using namespace std::chrono;
  std::int64_t cap = 0;
  int fetches = 0;
  model->fetchAllowance = [&](auto done) {
    ++fetches;
    done(TranscriptionAllowanceAnswer{0, cap, sys_days{year{2027} / January / 1}});
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto& step = steps[i];
    SCOPED_TRACE(step.name);
    cap = step.capSeconds;
    // The sign-in is made without a kick and still has to bring one call: it comes from the answer
    // of 0 seconds, which takes the route away again.
    const int before = setupChanged;
    if (i == 0)
      model->accountChanged(true, false);  // the sign-in asks by itself
    else
      model->refreshAllowance();
    // One ask per step, the sign-in included: after step i there have been i + 1.
    EXPECT_EQ(fetches, static_cast<int>(i) + 1);
    EXPECT_EQ(model->serviceOffered(), step.offered);
    EXPECT_EQ(model->serviceRouteRefused(), !step.offered) << "the route is shown as not to be chosen";
    // With no seconds the model goes over to the own-key route, and as no key is saved, it cannot
    // be ready there.
    EXPECT_EQ(model->route(), step.offered ? TranscriptionRoute(TallowmereRoute{"https://api.example.org/"})
                                           : TranscriptionRoute(OpenAIRoute{}));
    EXPECT_EQ(model->readiness().isReady(), step.offered) << "no own key: nothing else can transcribe";
    EXPECT_EQ(setupChanged - before, step.kicks);
  }

  // A refused part is not undone by an allowance that had seconds all along: only a retry asks again.
  model->setServiceSaidNotOffered(true);
  model->refreshAllowance();
  EXPECT_FALSE(model->serviceOffered());
}

// Signed in to a service that gives no seconds, the program asks it again at a steady pace, with
// no one opening Settings: once its owner sets transcription up the route comes back and the queue
// is kicked, so records waiting on it go on without a relaunch; then the asking stops. An ask that
// found no answer is made again at the next beat, and a service that offers transcription is
// never asked by the beat.
TEST_F(SetupModelTest, AServiceThatOffersNoTranscriptionIsAskedAgainUntilItDoes) {
  struct Beat {
    const char* name;
    std::optional<std::int64_t> capSeconds;  // none: the ask found no answer
    bool offered;
    int kicks;  // calls of the hook at this beat
  };
  const std::vector<Beat> beats{
      {"still none", 0, false, 0},
      {"the service cannot be reached", std::nullopt, false, 0},
      {"its owner set transcription up", 72000, true, 1},
  };
  make();
  using namespace std::chrono;
  // Two kinds of nothing: 0 is an answer that gives no seconds, while nullopt stands for no answer
  // at all. Neither may end the asking.
  std::optional<std::int64_t> cap = 0;
  int fetches = 0;
  model->fetchAllowance = [&](auto done) {
    ++fetches;
    done(cap ? std::optional(TranscriptionAllowanceAnswer{0, *cap, sys_days{year{2027} / January / 1}}) : std::nullopt);
  };
  // Collects the delayed work in place of waiting for it. It has to be set before the sign-in,
  // because the answer of 0 seconds there already plans the first beat.
  std::vector<std::pair<double, std::function<void()>>> waiting;
  model->after = [&](double seconds, std::function<void()> work) { waiting.emplace_back(seconds, std::move(work)); };

  model->accountChanged(true, false);
  ASSERT_FALSE(model->serviceOffered());
  for (const auto& beat : beats) {
    SCOPED_TRACE(beat.name);
    ASSERT_EQ(waiting.size(), 1u) << "one ask waits at a time";
    EXPECT_EQ(waiting.front().first, SetupModel::offerAskedAgainEvery);
    cap = beat.capSeconds;
    const int fetchesBefore = fetches;
    const int kicksBefore = setupChanged;
    // Moved out and the list cleared before it runs: the work may plan the next beat into this
    // same list. Clearing afterwards would lose that entry, and the next round would find none
    // waiting.
    auto work = std::move(waiting.front().second);
    waiting.clear();
    work();
    EXPECT_EQ(fetches, fetchesBefore + 1);
    EXPECT_EQ(model->serviceOffered(), beat.offered);
    EXPECT_EQ(model->readiness().isReady(), beat.offered);
    // The beat without an answer must not call the hook; the one that brings seconds calls it
    // once, and plans no further beat.
    EXPECT_EQ(setupChanged - kicksBefore, beat.kicks);
  }
  EXPECT_TRUE(waiting.empty()) << "a service that offers transcription is not asked by the beat";
}

TEST_F(SetupModelTest, WithoutAKnownMonthEndTheMarkHoldsUntilTheNextUTCMonth) {
  make();
  model->accountChanged(true, false);
  using namespace std::chrono;
  // In UTC this is 04:30 on 1 February, so the mark runs to 1 March. Going by the local date in
  // UTC-5, still January, would end it on 1 February, a moment already past.
  manual->setNow(sys_days{year{2026} / February / 1} + hours(4) + minutes(30));  // 23:30 on 31 January, UTC-5
  model->markAllowanceUsed();
  EXPECT_EQ(model->allowanceUsedUntil(), SetupModel::Date(sys_days{year{2026} / March / 1}));
  // The reverse case: 22:30 UTC on 31 January still belongs to January, so the mark ends 90
  // minutes later. It replaces the later date set before.
  manual->setNow(sys_days{year{2026} / January / 31} + hours(22) + minutes(30));  // 23:30 on 31 January, UTC+1
  model->markAllowanceUsed();
  EXPECT_EQ(model->allowanceUsedUntil(), SetupModel::Date(sys_days{year{2026} / February / 1}));
  EXPECT_TRUE(model->allowanceHeld());
  // Exactly the end date: the mark holds up to this instant and no longer at it.
  manual->setNow(sys_days{year{2026} / February / 1});
  EXPECT_FALSE(model->allowanceHeld());  // the date has passed
}

TEST_F(SetupModelTest, SimpleChoicesAreWrittenAtOnceAndAnnouncedOncePerEdit) {
  make();
  std::vector<std::string> names;
  std::vector<std::int64_t> maxima;
  // The observations are declared after the lists they fill, so they are destroyed first and no
  // listener outlives its list. Dropping the returned value would end the listening.
  auto heardUserNameChanged = model->userNameChanged.listen([&](const std::string& name) { names.push_back(name); });
  auto heardMaximumChanged = model->maximumChanged.listen([&](std::int64_t hours) { maxima.push_back(hours); });

  // Each call is stored, but the listeners hear nothing until editing ends, and then just the
  // final name, not the "A" on the way to it.
  model->setUserName("A");
  model->setUserName("Ada");
  EXPECT_EQ(store->string("userName"), "Ada");
  model->userNameEditingEnded();
  EXPECT_EQ(names, (std::vector<std::string>{"Ada"}));
  model->setUserName("Ad");
  model->setUserName("Ada");
  model->userNameEditingEnded();  // came back to the old name: no trace
  EXPECT_EQ(names.size(), 1u);

  // 5 is not among the offered values and is ignored: no announcement and no change. The second 8
  // equals the current value, so one entry is left in the list.
  model->setMaximumRecordingHours(5);  // not a choice
  model->setMaximumRecordingHours(8);
  model->setMaximumRecordingHours(8);
  EXPECT_EQ(maxima, (std::vector<std::int64_t>{8}));
  EXPECT_EQ(model->maximumRecordingHours(), 8);
}

}  // namespace

namespace {

// The key row checks by itself after a pause in typing; a text that cannot yet be a whole key is
// never sent to the service.
TEST(SetupModelKeyPlausibility, OnlyATextAsLongAsAKeyIsWorthACheck) {
  // The length after trimming decides, from 20 characters on. The fifth text is 22 characters long
  // as typed but 19 once trimmed, so it is held back. Twenty times "a" passes, so no "sk-" is
  // asked for: this judges whether a check is worth making, not whether the key is right.
  const struct {
    const char* name;
    std::string typed;
    bool plausible;
  } cases[] = {
      {"nothing", "", false},
      {"the start of a key", "sk-", false},
      {"one short of the shortest", std::string(19, 'a'), false},
      {"the shortest", std::string(20, 'a'), true},
      {"short once trimmed", "  " + std::string(19, 'a') + "\n", false},
      {"a project key", "sk-proj-" + std::string(156, 'x'), true},
  };
  for (const auto& c : cases) EXPECT_EQ(tallowmere::SetupOwnKey::isPlausibleKey(c.typed), c.plausible) << c.name;
}

}  // namespace
