// Ada and Bea share every meeting: two application models on two data folders, two accounts on
// one service double, pinned to each other as two people who met. Ada names the last voice of a
// meeting held back for naming in her library window, and the meeting goes to Bea's account.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/Library/LibraryWindow.hpp"
#include "app/Library/tests/LibraryTestHelpers.hpp"
#include "app/Library/tests/LibraryWindowParts.hpp"
#include "app/Record/Naming/NamingFieldHost.hpp"
#include "app/Record/Naming/SpeakerNameField.hpp"
#include "app/Record/RecordView.hpp"
#include "app/Record/Transcript/TranscriptLinesView.hpp"
#include "app/Record/Transcript/TurnHits.hpp"
#include "app/Settings/SettingsWindow.hpp"
#include "app/Settings/SettingsWindows.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "base/Base64.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/LiveLibraryApp.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Consent/LegalDocuments.hpp"
#include "core/Consent/TallowmerePurpose.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Localization/Keys.hpp"
#include "core/People/LibraryPeople.hpp"
#include "core/People/PeopleModel.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesShareDesk.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Sharing/PartnersFile.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/PersonSharing.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/consent/ConsentLedger.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere::app::testing {
namespace {

namespace fs = std::filesystem;
using appmodeltest::AppModelTest;

// This fixture's model is Ada's, with her library window over it; Bea's model is a second one
// beside it on the one main thread. No pass runs on its own: the test runs each, so what each
// side has seen is known.
class EveryMeetingNamingWindowTest : public AppModelTest {
 protected:
  void SetUp() override {
    AppModelTest::SetUp();
    qtApplication();
  }
  void TearDown() override {
    window.reset();
    library.reset();
    const std::weak_ptr<AppModel> released = bea;
    bea.reset();
    main.drain();
    EXPECT_TRUE(released.expired());
    AppModelTest::TearDown();
  }

  // `syncOn`: the record sync carries what the account claims into the library.
  std::shared_ptr<AppModel> signedIn(const std::string& name, std::shared_ptr<MemoryStore> settings,
                                     std::shared_ptr<SecretStore> keys, bool syncOn) {
    settings->setBoolean(syncOn, "syncOn");
    auto env = AppEnvironment::make(root / ("data-" + name), settings, std::move(keys),
                                    std::make_shared<FixedMachine>(FixedMachine::Facts{}),
                                    AppInfo{"1.4", "140", "abc", false}, false, [this] { return clock->now(); });
    env.recording.capture = std::make_shared<appmodeltest::FakeEngine>();
    env.clock = std::make_shared<SystemClock>(clock);
    env.files.folders = access;
    env.files.trash = std::make_shared<appmodeltest::FolderTrash>(root / ("Trash-" + name));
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
    std::optional<AccountOutcome> outcome;
    account.startSignUp(email, password, password, [&](AccountOutcome got) { outcome = got; });
    drainUntil([&] { return outcome.has_value(); });
    EXPECT_EQ(outcome, AccountOutcome::done());
    outcome.reset();
    account.completeSignUp(fake->account().latestCode(email).value_or(""), [&](AccountOutcome got) { outcome = got; });
    drainUntil([&] { return outcome.has_value(); });
    EXPECT_EQ(outcome, AccountOutcome::done());
    account.recoveryKey().confirmRecoveryKeyKept();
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

  // Ada asks Bea to share every meeting, Bea agrees, and each side's pass takes the other's word.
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
    const auto agreement = bea->sync().sharingAgreements().front().id;
    auto beaPass = bea->sync().sharesPass();
    ASSERT_TRUE(offMain([&] { return beaPass->agreeEveryMeeting(agreement); }));
    ASSERT_TRUE(passOf(*model));
    ASSERT_TRUE(passOf(*bea));
    main.drain();
    ASSERT_EQ(model->sync().sharingAgreements().size(), 1u);
    ASSERT_EQ(model->sync().sharingAgreements().front().state, SharingState::on);
  }

  // A finished meeting of Ada's held back for naming: one voice other than hers speaks and has
  // no name yet.
  base::UUID heldForNaming() {
    const auto folder = model->environment().recordingsFolder() / "Review";
    fs::create_directories(folder);
    RecordingDetails details;
    details.id = base::UUID::random();
    details.createdAt = details.startedAt = details.updatedAt = now();
    details.state = RecordingDetails::State::finished;
    details.title = "Review";
    details.length = marlowgate::Seconds(20);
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
    return details.id;
  }

  // Ada's library window, as the shell makes it, open on the record.
  LibraryWindow& openLibrary(const base::UUID& record) {
    library = LibraryModel::make(std::make_shared<LiveLibraryApp>(model, main, std::make_shared<NoLibraryPlayer>()));
    library->sharing().attachSharing(model->sync().librarySharing());
    window = std::make_unique<LibraryWindow>(library, LibraryActions{}, LibraryTestHelpers::english(), Appearance{});
    window->follow(model->changeNotifier());
    window->resize(1280, 800);
    window->present(false);
    library->openRecord().select(record, OpenSource::list);
    drainUntil([&] { return library->naming().context().has_value(); });
    pump();
    return *window;
  }
  void pump() {
    model->records().waitForStore();
    for (int turn = 0; turn < 4; ++turn) {
      main.drain();
      QCoreApplication::processEvents();
    }
    window->refresh();
  }

  std::shared_ptr<FakeService> fake = std::make_shared<FakeService>([time = clock] { return time->now(); });
  const std::string password = "correct horse battery";
  std::shared_ptr<MemoryStore> settingsB = std::make_shared<MemoryStore>();
  std::shared_ptr<SecretStore> secretsB = std::make_shared<MemorySecretStore>();
  std::shared_ptr<AppModel> bea;
  base::UUID adasBea;
  std::shared_ptr<LibraryModel> library;
  std::unique_ptr<LibraryWindow> window;

 private:
};

// The person clicks the only unnamed voice's label, types the partner's name and presses Return:
// the meeting no longer held back becomes a standing share for Bea, which the next pass sends
// and Bea's pass claims.
TEST_F(EveryMeetingNamingWindowTest, NamingTheLastVoiceInTheWindowSendsTheMeetingToTheEveryMeetingPartner) {
  model = signedIn("ada", settingsStore, secrets, false);
  bea = signedIn("bea", settingsB, secretsB, true);
  bea->sync().startSync();
  ASSERT_TRUE(model->sync().sharesPass() && bea->sync().sharesPass());
  agreeEveryMeeting();
  const auto record = heldForNaming();
  auto& w = openLibrary(record);
  EXPECT_TRUE(model->records().recordStore()->shares().shares(record).empty()) << "held: nothing goes yet";

  auto& view = partsOf(w).recordView();
  const auto& labels = view.hits().labels;
  ASSERT_EQ(labels.size(), 1u) << "one voice speaks";
  QWidget* viewport = view.transcript().viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(&w, labels.begin()->second.center().toPoint()));
  pump();
  auto& field = view.naming().field();
  ASSERT_TRUE(field.isVisible()) << "the click opens the naming field on the label";
  field.selectAll();
  QTest::keyClicks(&field, "Bea");
  pump();
  LibraryTestHelpers::writeScreenshot(w.grab().toImage(), "every-meeting-naming-the-last-voice");
  QTest::keyClick(&field, Qt::Key_Return);
  pump();

  drainUntil([&] { return !model->records().recordStore()->shares().shares(record).empty(); });
  const auto shares = model->records().recordStore()->shares().shares(record);
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares.front().kind, ShareKind::standing);
  EXPECT_EQ(shares.front().personID, adasBea) << "the person the name chose, the partner";
  const auto sent = passOf(*model);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->sent, 1) << "the next pass sends it";
  const auto claimed = passOf(*bea);
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->received, 1) << "Bea's account takes it";
  ASSERT_TRUE(passOf(*model)) << "Ada's pass learns it was claimed";
  pump();
  QStringList facts;
  for (auto* row : w.findChildren<QWidget*>("library.factsPane.share"))
    if (row->isVisibleTo(&w))
      for (const auto* label : row->findChildren<QLabel*>())
        if (label->isVisibleTo(row)) facts << label->text();
  EXPECT_TRUE(facts.join(" ").contains("Bea")) << "the facts pane tells the share: " << facts.join(" | ").toStdString();
  LibraryTestHelpers::writeScreenshot(w.grab().toImage(), "every-meeting-shared-after-naming");
}

// Settings ▸ Account ▸ Sharing ▸ Show: the row is there once a partner shares every meeting, and
// pressing Show brings the library forward on the people screen, listing the people sharing.
TEST_F(EveryMeetingNamingWindowTest, TheAccountTabsSharingShowOpensTheLibraryOnThePeopleSharing) {
  model = signedIn("ada", settingsStore, secrets, false);
  bea = signedIn("bea", settingsB, secretsB, true);
  ASSERT_TRUE(model->sync().sharesPass() && bea->sync().sharesPass());
  // Someone Ada met who shares nothing, listed first by name: the sharing list leaves them out.
  ASSERT_TRUE(model->records().recordStore()->persons().findOrMakePerson("Abe", now()));
  agreeEveryMeeting();
  drainUntil([&] { return model->sync().peopleSharingCount() == 1; });

  // The library window as the shell makes it, its people side attached; it starts on the records.
  library = LibraryModel::make(std::make_shared<LiveLibraryApp>(model, main, std::make_shared<NoLibraryPlayer>()));
  auto& people = LibraryPeople::attach(*library, model).model();
  library->sharing().attachSharing(model->sync().librarySharing());
  window = std::make_unique<LibraryWindow>(library, LibraryActions{}, LibraryTestHelpers::english(), Appearance{});
  window->follow(model->changeNotifier());
  window->resize(1280, 800);
  settings::SettingsWindows windows(model, LibraryTestHelpers::english(), main, nullptr, [&] {
    window->present(false);
    people.showSharing();
  });
  auto& settingsWindow = windows.settings();
  settingsWindow.show(settings::SettingsTab::account);
  pump();
  auto* show = settingsWindow.findChild<QPushButton*>("settings.account.sharing.show");
  ASSERT_NE(show, nullptr) << "the account tab has the sharing row";
  ASSERT_TRUE(show->isVisibleTo(&settingsWindow));
  settingsWindow.adjustSize();
  LibraryTestHelpers::writeScreenshot(settingsWindow.grab().toImage(), "settings-account-sharing-row");
  EXPECT_EQ(*library->screen, LibraryScreen::records);

  QTest::mouseClick(show, Qt::LeftButton);
  pump();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(*library->screen, LibraryScreen::people);
  auto* screen = window->findChild<QWidget*>("library.people");
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->isVisibleTo(window.get()));
  auto* filter = window->findChild<QComboBox*>("library.people.show");
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->currentText().toStdString(), LibraryTestHelpers::english().words(L10n::peopleShowSharing));
  const auto listed = people.peopleRows();
  ASSERT_EQ(listed.size(), 1u) << "only the partner is listed, not Abe";
  EXPECT_EQ(listed.front().id, adasBea);
  EXPECT_EQ(*people.selectedPerson, adasBea) << "the screen opens on the partner";
  LibraryTestHelpers::writeScreenshot(window->grab().toImage(), "library-people-sharing-from-settings");
}

}  // namespace
}  // namespace tallowmere::app::testing
