// Two application models on two data folders, two accounts on one service double, pinned to each
// other by the test as two people who met: every meeting of Ada's with Bea speaking goes to Bea's
// account, reaches Bea's library through her record sync, and goes from it again when Ada takes
// it back or deletes her account.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Base64.hpp"
#include "core/Account/ShareKeyPair.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/LiveLibraryApp.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/App/tests/AppProbes.hpp"
#include "core/Consent/LegalDocuments.hpp"
#include "core/Consent/TallowmerePurpose.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesShareDesk.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Sharing/PartnersFile.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/PersonSharing.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/Sync/HeldDeletion.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/consent/ConsentLedger.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace appmodeltest {
namespace {

// This fixture's model is Ada's; Bea's is a second model beside it on the one main thread. No
// loop runs on its own: the test runs each pass, so what each side has seen is known.
class AppModelSharingBetweenAccounts : public AppModelTest {
 protected:
  void TearDown() override {
    const std::weak_ptr<AppModel> released = bea;
    bea.reset();
    main.drain();
    EXPECT_TRUE(released.expired());
    AppModelTest::TearDown();
  }

  // `syncOn`: Bea's record sync carries what she claims into her library.
  std::shared_ptr<AppModel> launch(const std::string& name, std::shared_ptr<MemoryStore> settings,
                                   std::shared_ptr<SecretStore> keys, bool syncOn) {
    settings->setBoolean(syncOn, "syncOn");
    auto env = AppEnvironment::make(root / ("data-" + name), settings, std::move(keys),
                                    std::make_shared<FixedMachine>(FixedMachine::Facts{}),
                                    AppInfo{"1.4", "140", "abc", false}, false, [this] { return clock->now(); });
    env.recording.capture = std::make_shared<FakeEngine>();
    env.clock = std::make_shared<SystemClock>(clock);
    env.files.folders = access;
    env.files.trash = std::make_shared<FolderTrash>(root / ("Trash-" + name));
    env.account.service = fake;
    env.account.syncRunsOnItsOwn = false;
    env.senders.eventsSendOnItsOwn = false;
    env.senders.reportsWatchOnItsOwn = false;
    auto made = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
    // The person agreed to share the first time she shared.
    (void)made->environment().consentLedger->record(
        marlowgate::ConsentRecord{.purpose = purposeID(TallowmerePurpose::sharing),
                                  .state = marlowgate::ConsentState::granted,
                                  .at = marlowgate::Timestamp::inLocalZone(clock->now()),
                                  .policyVersion = LegalDocuments::policyVersion,
                                  .appVersion = "1.4",
                                  .by = marlowgate::ChangedBy::person,
                                  .wordsVersion = std::nullopt});
    auto& account = made->account();
    const auto email = name + "@example.org";
    signUpOnTheDouble(account, *fake, email, password);
    main.drain();
    return made;
  }

  // Blocking work of the passes runs off the main thread, which keeps answering their calls.
  template <typename Work>
  auto offMain(Work work) {
    auto done = std::async(std::launch::async, std::move(work));
    drainUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return done.get();
  }

  static base::UUID accountOf(AppModel& side) { return side.account().session()->accountID; }
  marlowgate::Timestamp now() const { return marlowgate::Timestamp::inLocalZone(clock->now()); }

  // The other side as a person of this side's library and in its partners file, pinned with the
  // key the other's own account publishes. Answers the person.
  base::UUID pin(AppModel& side, AppModel& other, const std::string& name) {
    auto otherPass = other.sync().sharesPass();
    auto pair = offMain([&] { return otherPass->sharePair(); });
    EXPECT_TRUE(pair);
    const auto key = base::base64::encode(pair ? pair->publicKey() : base::ByteView{}, base::base64::Alphabet::urlSafe,
                                          base::base64::Padding::without);
    auto& store = *side.records().recordStore();
    const auto person = store.persons().findOrMakePerson(name, now());
    if (!person) {
      ADD_FAILURE() << "no person " << name << " in the library";
      return {};
    }
    const auto partner = accountOf(other);
    EXPECT_EQ(
        store.shares().setSharing(PersonSharing{partner, key, now(), std::nullopt, std::nullopt}, person->id, now()),
        RecordStore::Outcome::done);
    PartnersFile::Partner entry;
    entry.accountID = partner;
    entry.publicKey = key;
    entry.name = name;
    entry.personIDs = {person->id};
    entry.pinnedAt = now();
    entry.viaShareID = base::UUID::random();
    auto pass = side.sync().sharesPass();
    EXPECT_TRUE(offMain([&] {
      return pass->changePartners([&](PartnersFile& file) -> SharesDone {
        if (!file.pin(entry)) return std::unexpected(ShareRefusal::unreadable);
        return {};
      });
    }));
    return person->id;
  }

  SharesResult<SharesPassOutcome> passOf(AppModel& side) {
    auto pass = side.sync().sharesPass();
    return offMain([pass] { return pass->pass(); });
  }

  // Ada asks Bea to share every meeting, Bea agrees, Ada's pass acknowledges, Bea's takes it.
  void agreeEveryMeeting() {
    // The service lets two accounts agree once a share has passed between them.
    fake->shares().scriptClaimedStandingShare(accountOf(*bea), accountOf(*model), base::UUID::random(),
                                              base::UUID::random());
    adasBea = pin(*model, *bea, "Bea");
    (void)pin(*bea, *model, "Ada");
    auto adaPass = model->sync().sharesPass();
    ASSERT_TRUE(offMain([&] { return adaPass->askEveryMeeting(accountOf(*bea)); }));
    ASSERT_TRUE(passOf(*bea));
    main.drain();
    ASSERT_EQ(bea->sync().sharingAgreements().size(), 1u);
    EXPECT_TRUE(bea->sync().sharingAgreements().front().askVerified) << "Bea's library offers Ada's ask";
    const auto agreement = bea->sync().sharingAgreements().front().id;
    auto beaPass = bea->sync().sharesPass();
    ASSERT_TRUE(offMain([&] { return beaPass->agreeEveryMeeting(agreement); }));
    ASSERT_TRUE(passOf(*model));
    ASSERT_TRUE(passOf(*bea));
    main.drain();
    for (auto* side : {model.get(), bea.get()}) {
      ASSERT_EQ(side->sync().sharingAgreements().size(), 1u);
      EXPECT_EQ(side->sync().sharingAgreements().front().state, SharingState::on);
    }
  }

  // A finished meeting in Ada's recordings folder, with its final transcript, found by a scan;
  // Bea is one of its speakers.
  base::UUID adasMeetingWithBea() {
    const auto folder = model->environment().recordingsFolder() / "Planning";
    fs::create_directories(folder);
    RecordingDetails details;
    details.id = base::UUID::random();
    details.createdAt = details.startedAt = details.updatedAt = now();
    details.state = RecordingDetails::State::finished;
    details.title = "Planning";
    const auto& userID = model->environment().identifiers.userID;
    auto text = marlowgate::VersionedFile::encode(details, FileKinds::recordingDetails(), userID);
    EXPECT_TRUE(text);
    EXPECT_TRUE(base::files::writeAtomically(folder / "details.json", text.value_or("")));
    Transcript transcript;
    transcript.id = base::UUID::random();
    transcript.createdAt = transcript.updatedAt = details.createdAt;
    transcript.recordingID = details.id;
    transcript.resultID = base::UUID::random();
    transcript.run.model = "model";
    transcript.run.startedAt = details.createdAt;
    transcript.run.completedAt = details.createdAt;
    EXPECT_TRUE(model->transcriptStore().write(transcript, folder, userID));
    model->records().apply(model->store().scan(std::nullopt, false, ScanTrigger::request));
    model->records().waitForStore();
    EXPECT_TRUE(model->records().recordStore()->record(details.id));
    EXPECT_EQ(model->records().recordStore()->persons().link(adasBea, details.id, RecordPersonLink::Role::speaker,
                                                             std::nullopt, std::nullopt, now()),
              RecordStore::Outcome::done);
    return details.id;
  }

  // A finished meeting of Ada's held back for naming: one voice other than hers speaks and has
  // no name yet. Answers the record and the voice.
  std::pair<base::UUID, base::UUID> adasMeetingHeldForNaming() {
    const auto folder = model->environment().recordingsFolder() / "Review";
    fs::create_directories(folder);
    RecordingDetails details;
    details.id = base::UUID::random();
    details.createdAt = details.startedAt = details.updatedAt = now();
    details.state = RecordingDetails::State::finished;
    details.title = "Review";
    const auto& userID = model->environment().identifiers.userID;
    auto text = marlowgate::VersionedFile::encode(details, FileKinds::recordingDetails(), userID);
    EXPECT_TRUE(text);
    EXPECT_TRUE(base::files::writeAtomically(folder / "details.json", text.value_or("")));
    Transcript transcript;
    transcript.id = base::UUID::random();
    transcript.createdAt = transcript.updatedAt = details.createdAt;
    transcript.recordingID = details.id;
    transcript.resultID = base::UUID::random();
    transcript.heldAt = details.createdAt;
    transcript.run.model = "model";
    transcript.run.startedAt = details.createdAt;
    transcript.run.completedAt = details.createdAt;
    const auto voice = base::UUID::random();
    transcript.voices = {{voice, 1, false, {}, marlowgate::Seconds(20)}};
    transcript.turns = {{voice, marlowgate::Seconds(0), marlowgate::Seconds(20), "Shall we start?"}};
    EXPECT_TRUE(model->transcriptStore().write(transcript, folder, userID));
    model->records().apply(model->store().scan(std::nullopt, false, ScanTrigger::request));
    model->records().waitForStore();
    EXPECT_TRUE(model->records().recordStore()->record(details.id));
    return {details.id, voice};
  }

  // Ada's meeting goes to Bea as a standing share, Bea's pass claims it as her own and her record
  // sync brings it into her library. Answers the share and Bea's record.
  std::pair<base::UUID, base::UUID> shareAdasMeetingWithBea(const base::UUID& record) {
    auto adaPass = model->sync().sharesPass();
    EXPECT_EQ(offMain([&] { return adaPass->makeStandingShares(record); }), 1);
    const auto sent = passOf(*model);
    EXPECT_TRUE(sent && sent->sent == 1);
    const auto shares = model->records().recordStore()->shares().shares(record);
    EXPECT_EQ(shares.size(), 1u);
    const auto claimed = passOf(*bea);
    EXPECT_TRUE(claimed && claimed->received == 1);
    auto engine = probeOf(bea->sync()).syncEngine();
    if (!engine) {
      ADD_FAILURE() << "Bea's sync has no engine";
      return {};
    }
    EXPECT_TRUE(offMain([engine] { return engine->pass().has_value(); }));
    bea->records().waitForStore();
    std::optional<base::UUID> received;
    for (const auto& row : bea->records().storeSnapshot().records) {
      const auto from = bea->records().recordStore()->shares().received(row.id);
      if (from && from->fromAccountID == accountOf(*model)) received = row.id;
    }
    EXPECT_TRUE(received) << "Bea's library holds Ada's meeting as received from Ada";
    // Ada's pass learns that the share was claimed.
    EXPECT_TRUE(passOf(*model));
    return {shares.empty() ? base::UUID{} : shares.front().id, received.value_or(base::UUID{})};
  }

  bool goneFromBeasLibrary(const base::UUID& record) {
    auto engine = probeOf(bea->sync()).syncEngine();
    if (!engine) {
      ADD_FAILURE() << "Bea's sync has no engine";
      return false;
    }
    EXPECT_TRUE(offMain([engine] { return engine->pass().has_value(); }));
    bea->records().waitForStore();
    const auto row = bea->records().recordStore()->record(record);
    return !row || row->deletedAt.has_value();
  }

  std::shared_ptr<FakeService> fake = std::make_shared<FakeService>([time = clock] { return time->now(); });
  const std::string password = "correct horse battery";
  std::shared_ptr<MemoryStore> settingsB = std::make_shared<MemoryStore>();
  std::shared_ptr<SecretStore> secretsB = std::make_shared<MemorySecretStore>();
  std::shared_ptr<AppModel> bea;
  base::UUID adasBea;
};

TEST_F(AppModelSharingBetweenAccounts, AMeetingSharedEveryTimeReachesThePartnersLibraryAndGoesWhenTakenBack) {
  model = launch("ada", settingsStore, secrets, false);
  bea = launch("bea", settingsB, secretsB, true);
  bea->sync().startSync();
  ASSERT_TRUE(model->sync().sharesPass() && bea->sync().sharesPass() && probeOf(bea->sync()).syncEngine());
  agreeEveryMeeting();

  const auto record = adasMeetingWithBea();
  const auto [share, received] = shareAdasMeetingWithBea(record);
  ASSERT_EQ(model->records().recordStore()->shares().share(share)->state, ShareState::claimed);
  EXPECT_FALSE(goneFromBeasLibrary(received)) << "another pass of Bea's record sync keeps it";

  // Ada takes it back and keeps her own: Bea's copy goes under the seal of their pair.
  auto adaPass = model->sync().sharesPass();
  ASSERT_TRUE(offMain([&] { return adaPass->withdrawKeepingMine(share); }));
  EXPECT_EQ(model->records().recordStore()->shares().share(share)->state, ShareState::withdrawn);
  EXPECT_TRUE(goneFromBeasLibrary(received));
  EXPECT_FALSE(bea->records().recordStore()->sync().heldDeletion(received)) << "proved: nothing for Bea to answer";
  const auto adas = model->records().recordStore()->record(record);
  ASSERT_TRUE(adas);
  EXPECT_FALSE(adas->deletedAt) << "Ada keeps hers";
}

// A meeting held back for naming goes to Bea once Ada names Bea's voice in her library: the
// naming that leaves no voice without a name makes the standing share, with no pass asked for it.
TEST_F(AppModelSharingBetweenAccounts, NamingTheLastVoiceInTheLibrarySendsTheMeetingToItsEveryMeetingPartner) {
  model = launch("ada", settingsStore, secrets, false);
  bea = launch("bea", settingsB, secretsB, true);
  ASSERT_TRUE(model->sync().sharesPass() && bea->sync().sharesPass());
  agreeEveryMeeting();
  const auto [record, voice] = adasMeetingHeldForNaming();
  auto library = LibraryModel::make(std::make_shared<LiveLibraryApp>(model, main, std::make_shared<NoLibraryPlayer>()));
  library->openRecord().select(record, OpenSource::list);
  drainUntil([&] { return library->naming().context().has_value(); });
  EXPECT_TRUE(model->records().recordStore()->shares().shares(record).empty()) << "held: nothing goes yet";

  library->naming().nameSpeaker(voice, "Bea", NamingMethod::typed, adasBea, false);
  drainUntil([&] { return !model->records().recordStore()->shares().shares(record).empty(); });
  const auto shares = model->records().recordStore()->shares().shares(record);
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares.front().kind, ShareKind::standing);
  EXPECT_EQ(shares.front().personID, adasBea);
  const auto sent = passOf(*model);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->sent, 1) << "the next pass sends it";
}

// Ada deletes her account: with the partners' seals Bea's copy goes as proved; without them it is
// held for Bea to answer, naming Ada.
TEST_F(AppModelSharingBetweenAccounts, AnAccountDeletedWithItsPartnersSealsTakesTheSharedCopiesWithIt) {
  struct Case {
    const char* shows;
    bool seals;
  };
  const std::vector<Case> cases{{"sealed for Bea", true}, {"without seals", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    const auto row = std::to_string(&c - cases.data());
    settingsStore = std::make_shared<MemoryStore>();
    secrets = std::make_shared<MemorySecretStore>();
    settingsB = std::make_shared<MemoryStore>();
    secretsB = std::make_shared<MemorySecretStore>();
    model = launch("ada" + row, settingsStore, secrets, false);
    bea = launch("bea" + row, settingsB, secretsB, true);
    bea->sync().startSync();
    ASSERT_TRUE(model->sync().sharesPass() && bea->sync().sharesPass() && probeOf(bea->sync()).syncEngine());
    agreeEveryMeeting();
    const auto [share, received] = shareAdasMeetingWithBea(adasMeetingWithBea());
    clock->advance(std::chrono::minutes(5));

    if (!c.seals) model->account().deletionSealer = std::make_shared<NoDeletionSeals>();
    const auto requestsBefore = fake->requests().size();
    std::optional<AccountOutcome> deleted;
    model->account().deleteAccount(false, password, [&](AccountOutcome got) { deleted = got; });
    drainUntil([&] { return deleted.has_value(); });
    ASSERT_EQ(deleted, AccountOutcome::done());
    const auto requests = fake->requests();
    std::string body;
    for (auto request = requests.begin() + static_cast<std::ptrdiff_t>(requestsBefore); request != requests.end();
         ++request)
      if (request->path == "/v1/account/delete") body.assign(request->body.begin(), request->body.end());
    EXPECT_EQ(body.find("accountSeals") != std::string::npos, c.seals) << body;
    if (c.seals) {
      auto partner = accountOf(*bea).text();
      std::ranges::transform(partner, partner.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
      EXPECT_NE(body.find(partner), std::string::npos) << "one seal, for Bea";
    }

    EXPECT_EQ(goneFromBeasLibrary(received), c.seals);
    const auto held = bea->records().recordStore()->sync().heldDeletion(received);
    EXPECT_EQ(held.has_value(), !c.seals);
    if (held) {
      EXPECT_EQ(held->reason, HeldDeletion::Reason::sharedUnproved);
    }
    (void)share;

    const std::weak_ptr<AppModel> adaGone = model, beaGone = bea;
    model.reset();
    bea.reset();
    main.drain();
    EXPECT_TRUE(adaGone.expired() && beaGone.expired());
  }
}

}  // namespace
}  // namespace appmodeltest
