// Ada has two computers and an every-meeting agreement with Bea. She pauses it on her first; the
// service keeps another computer of hers on the partners file from before the pause, lists the
// agreement as on and sends that computer nothing written since. The account's checkpoint of its
// newest file (and, where it arrives, any later document of the first computer) tells the other
// computer that its file is old: it makes and sends no standing share to Bea, and says so.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/ServiceRules/RulesShareDesk.hpp"
#include "core/Shares/tests/SharesFixture.hpp"
#include "core/Sharing/PartnersCheckpoint.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Sync/SyncSetup.hpp"

namespace tallowmere::sharestest {
namespace {

class PartnersAcrossComputers : public SharesTest {
 public:
  void SetUp() override {
    SharesTest::SetUp();
    adaAccount_ = &account("ada");
    beaAccount_ = &account("bea");
    service->shares().scriptClaimedStandingShare(bea().accountID, ada().accountID, base::UUID::random(),
                                                 base::UUID::random());
    adasBea_ = pin(ada(), bea());
    pin(bea(), ada());
    secondAccount_ = &computerOf(ada(), "ada-second", secondDevice_);
  }
  void TearDown() override {
    firstSync_.reset();
    secondSync_.reset();
    SharesTest::TearDown();
  }

  // Another computer of the account: its own session, data folder, store and pass.
  SharesAccount& computerOf(const SharesAccount& first, const std::string& folder, base::UUID& deviceID) {
    const auto on = device();
    deviceID = on.id;
    const auto signedIn = signIn(first.email, on);
    auto& made = *accounts_.emplace_back(std::make_unique<SharesAccount>());
    made.email = first.email;
    made.accountID = first.accountID;
    made.token = signedIn.session.accessToken;
    made.accountKey = first.accountKey;
    made.pair = first.pair;
    made.data = root_ / folder;
    std::filesystem::create_directories(made.recordings());
    made.ownWrites = std::make_unique<OwnWrites>(clock);
    auto opening = RecordStore::open(made.data / "store.sqlite", base::UUID::random(),
                                     std::make_shared<synctest::QuietSyncStoreLog>(), clock_);
    EXPECT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
    made.store = std::get<RecordStore::Ready>(opening).store;
    made.transcripts = std::make_shared<TranscriptStore>(*made.ownWrites, clock, made.locks);
    made.applier = std::make_shared<RecordFileApplier>(made.store, *made.ownWrites, clock_, *made.transcripts);
    made.trash = std::make_shared<SystemTrash>(made.data / "Trash", [this] { return clock.now(); });
    made.pass = std::make_unique<SharesPass>(setupFor(made));
    return made;
  }

  // The computer's record sync over the double.
  std::unique_ptr<SyncEngine> syncOf(SharesAccount& computer) {
    SyncSetup setup;
    setup.store = computer.store;
    setup.newRecordsFolder = computer.recordings();
    setup.service = service;
    setup.accountID = computer.accountID;
    setup.accountKey = computer.accountKey;
    setup.deviceID = base::UUID::random();
    setup.authorize = [token = computer.token](const SyncSetup::Body& body) { return body(token); };
    setup.allowed = [] { return true; };
    setup.trash = computer.trash;
    setup.log = log_;
    setup.clock = clock_;
    setup.ownWrites = std::shared_ptr<OwnWrites>(std::shared_ptr<OwnWrites>{}, computer.ownWrites.get());
    setup.transcripts = computer.transcripts;
    setup.applier = computer.applier;
    return std::make_unique<SyncEngine>(setup);
  }

  base::UUID agreementID(SharesAccount& owner) {
    auto listed = service->shares().sharing(owner.token);
    return listed && !listed->empty() ? listed->front().id : base::UUID{};
  }
  std::size_t incomingOfBea() {
    auto incoming = service->shares().incomingShares(bea().token);
    EXPECT_TRUE(incoming);
    return incoming ? incoming->size() : 0;
  }
  // The service lists the agreement as on, whatever was said to it.
  void listedOn() {
    service->seed([&](RulesTables&, RulesDataTables& data) {
      for (auto& [key, agreement] : data.agreementsByPair.everyRow()) {
        if (!agreement.includes(ada().accountID)) continue;
        agreement.state = RulesAgreementState::on;
        agreement.pausedBy.reset();
        agreement.pausedAt.reset();
      }
    });
  }
  // A meeting of the second computer with Bea speaking, with its transcript final.
  base::UUID meetingOnSecondWithBea(int n) { return meetingWithBea(second(), secondsBea_, n); }
  base::UUID meetingWithBea(SharesAccount& computer, const base::UUID& beaThere, int n) {
    const auto record = makeRecord(computer, n);
    EXPECT_EQ(computer.store->persons().link(beaThere, record, RecordPersonLink::Role::speaker, std::nullopt,
                                             std::nullopt, marlowgate::Timestamp::inLocalZone(clock.now())),
              RecordStore::Outcome::done);
    return record;
  }

  // Ada asks, Bea agrees, both sides mirror: every meeting is on.
  void everyMeetingOn() {
    ASSERT_TRUE(ada().pass->askEveryMeeting(bea().accountID));
    ASSERT_TRUE(bea().pass->pass());
    ASSERT_TRUE(bea().pass->agreeEveryMeeting(agreementID(bea())));
    ASSERT_TRUE(ada().pass->pass());
    ASSERT_TRUE(bea().pass->pass());
  }
  // Ada pauses on her first computer; the service keeps the given computers on the file from
  // before and lists the agreement as on.
  void pauseKeepingOnTheOldFile(const std::vector<base::UUID>& kept) {
    const auto beforePause = service->shares().partners(ada().token);
    ASSERT_TRUE(beforePause && beforePause->sealed);
    ASSERT_TRUE(ada().pass->changeAgreement(agreementID(ada()), SharingChange{SharingChange::Pause{}}));
    const auto afterPause = service->shares().partners(ada().token);
    ASSERT_TRUE(afterPause && afterPause->revision > beforePause->revision);
    service->changeKnobs([&](DoubleKnobs& knobs) {
      for (const auto& device : kept)
        knobs.partnersServedTo[device] = RulesPartners{*beforePause->sealed, beforePause->revision};
    });
    listedOn();
  }
  std::int64_t count(const std::string& code) { return std::ranges::count(logCodes(), code); }

  SharesAccount& ada() { return *adaAccount_; }
  SharesAccount& bea() { return *beaAccount_; }
  SharesAccount& second() { return *secondAccount_; }
  SharesAccount* adaAccount_ = nullptr;
  SharesAccount* beaAccount_ = nullptr;
  SharesAccount* secondAccount_ = nullptr;
  base::UUID secondDevice_;
  base::UUID adasBea_;
  base::UUID secondsBea_;
  std::unique_ptr<SyncEngine> firstSync_;
  std::unique_ptr<SyncEngine> secondSync_;
};

TEST_F(PartnersAcrossComputers, ASecondComputerKeptOnTheFileFromBeforeAPauseSendsNothingOnceItSawALaterDocument) {
  ASSERT_TRUE(ada().pass->askEveryMeeting(bea().accountID));
  ASSERT_TRUE(bea().pass->pass());
  ASSERT_TRUE(bea().pass->agreeEveryMeeting(agreementID(bea())));
  ASSERT_TRUE(ada().pass->pass());
  ASSERT_TRUE(bea().pass->pass());
  // The second computer reads the file while every meeting is on, and has Bea in its library.
  secondsBea_ = personFor(second(), bea(), SharingState::on);
  ASSERT_TRUE(second().pass->readPartners());
  const auto beforePause = service->shares().partners(ada().token);
  ASSERT_TRUE(beforePause && beforePause->sealed);

  ASSERT_TRUE(ada().pass->changeAgreement(agreementID(ada()), SharingChange{SharingChange::Pause{}}));
  service->changeKnobs([&](DoubleKnobs& knobs) {
    knobs.partnersServedTo[secondDevice_] = RulesPartners{*beforePause->sealed, beforePause->revision};
  });
  listedOn();

  // The first computer records a meeting after the pause; the second receives it.
  firstSync_ = syncOf(ada());
  secondSync_ = syncOf(second());
  makeRecord(ada(), 40);
  ASSERT_TRUE(firstSync_->pass());
  ASSERT_TRUE(secondSync_->pass());
  ASSERT_TRUE(second().store->record(sharesID(40))) << "the first computer's meeting arrived";

  int meeting = 1;
  for (int round = 0; round < 4; ++round) {
    const auto record = meetingOnSecondWithBea(meeting++);
    EXPECT_EQ(second().pass->makeStandingShares(record), 0) << "round " << round;
    EXPECT_FALSE(second().pass->pass()) << "round " << round;
  }
  EXPECT_EQ(incomingOfBea(), 0u);
  EXPECT_GE(std::ranges::count(logCodes(), "share.unreadable"), 1);

  // The true file back: the second computer takes the pause from it before sharing anything.
  service->changeKnobs([&](DoubleKnobs& knobs) { knobs.partnersServedTo.clear(); });
  const auto record = meetingOnSecondWithBea(meeting++);
  EXPECT_EQ(second().pass->makeStandingShares(record), 0);
  EXPECT_TRUE(second().pass->pass());
  const auto sharing = second().store->shares().sharing(secondsBea_);
  EXPECT_EQ(sharing ? sharing->sharingState : std::nullopt, SharingState::paused);
  EXPECT_EQ(incomingOfBea(), 0u);
}

// Nothing the first computer wrote after the pause reaches the second (it runs no record sync
// here at all): the account's checkpoint alone tells it that its file is old.
TEST_F(PartnersAcrossComputers, ASecondComputerSentNothingLaterSharesNothingFromTheOldFileAndSaysWhy) {
  everyMeetingOn();
  secondsBea_ = personFor(second(), bea(), SharingState::on);
  ASSERT_TRUE(second().pass->readPartners());
  pauseKeepingOnTheOldFile({secondDevice_});

  for (int meeting = 1; meeting <= 3; ++meeting) {
    const auto record = meetingOnSecondWithBea(meeting);
    EXPECT_EQ(second().pass->makeStandingShares(record), 0) << "meeting " << meeting;
    EXPECT_FALSE(second().pass->pass()) << "meeting " << meeting;
  }
  EXPECT_EQ(incomingOfBea(), 0u);
  EXPECT_EQ(count("share.paused"), 1) << "said once, not on every try";
  EXPECT_GE(count("share.unreadable"), 1) << "the old file is refused as older than the account's";

  // The true file back: the pause is taken from it before anything is shared.
  service->changeKnobs([&](DoubleKnobs& knobs) { knobs.partnersServedTo.clear(); });
  EXPECT_EQ(second().pass->makeStandingShares(meetingOnSecondWithBea(4)), 0);
  EXPECT_TRUE(second().pass->pass());
  const auto sharing = second().store->shares().sharing(secondsBea_);
  EXPECT_EQ(sharing ? sharing->sharingState : std::nullopt, SharingState::paused);
  EXPECT_EQ(incomingOfBea(), 0u);
}

// A computer new to the account has read no file at all: the first copy it is served is not
// taken as current when the account's checkpoint names a newer one.
TEST_F(PartnersAcrossComputers, ANewComputerServedOnlyTheFileFromBeforeAPauseSharesNothingFromIt) {
  everyMeetingOn();
  base::UUID thirdDevice;
  auto& third = computerOf(ada(), "ada-third", thirdDevice);
  pauseKeepingOnTheOldFile({thirdDevice});
  const auto thirdsBea = personFor(third, bea(), std::nullopt);

  EXPECT_FALSE(third.pass->readPartners());
  EXPECT_FALSE(third.pass->pass());
  const auto record = meetingWithBea(third, thirdsBea, 1);
  EXPECT_EQ(third.pass->makeStandingShares(record), 0);
  EXPECT_FALSE(third.pass->pass());
  EXPECT_EQ(incomingOfBea(), 0u);
  const auto sharing = third.store->shares().sharing(thirdsBea);
  EXPECT_NE(sharing ? sharing->sharingState : std::nullopt, SharingState::on) << "the old file's word was not taken";
}

// Record sync brings the checkpoint along with the account's other objects: a computer that only
// syncs learns of the newer file and takes the older one no more, before any share is made.
TEST_F(PartnersAcrossComputers, ASecondComputerLearnsOfTheNewerFileFromRecordSyncAlone) {
  everyMeetingOn();
  secondsBea_ = personFor(second(), bea(), SharingState::on);
  ASSERT_TRUE(second().pass->readPartners());
  pauseKeepingOnTheOldFile({secondDevice_});
  const auto newest = service->shares().partners(ada().token);
  ASSERT_TRUE(newest);

  secondSync_ = syncOf(second());
  ASSERT_TRUE(secondSync_->pass());
  const auto seen = second().store->shares().partnersSeen(ada().accountID);
  EXPECT_EQ(seen ? seen->revision : 0, newest->revision);
  EXPECT_FALSE(second().pass->readPartners());
}

// Nothing of the above stands in the way of a computer that is served the account's own file.
TEST_F(PartnersAcrossComputers, AComputerServedTheNewestFileSharesAtOnce) {
  everyMeetingOn();
  secondsBea_ = personFor(second(), bea(), SharingState::on);
  ASSERT_TRUE(second().pass->readPartners());
  ASSERT_TRUE(ada().pass->changeAgreement(agreementID(ada()), SharingChange{SharingChange::Pause{}}));
  ASSERT_TRUE(ada().pass->changeAgreement(agreementID(ada()), SharingChange{SharingChange::Resume{}}));

  const auto record = meetingOnSecondWithBea(1);
  EXPECT_EQ(second().pass->makeStandingShares(record), 1);
  ASSERT_TRUE(second().pass->pass());
  EXPECT_EQ(incomingOfBea(), 1u);
  EXPECT_EQ(count("share.paused"), 0);
}

// What the service does to the account's checkpoint once the second computer has read one, while
// it keeps that computer on the file from before the pause.
struct CheckpointTamper {
  std::string name;
  std::function<void(class CheckpointTampered&)> act;
};

class CheckpointTampered : public PartnersAcrossComputers, public ::testing::WithParamInterface<CheckpointTamper> {
 public:
  base::UUID checkpointID() { return PartnersCheckpoint::objectID(ada().accountID); }
  std::optional<SyncObjectRow> checkpointRow() {
    auto row = service->objects().object(ada().token, SyncObjectKind::other, checkpointID());
    return row ? std::optional(*row) : std::nullopt;
  }
  base::Bytes checkpointBytes() {
    const auto row = checkpointRow();
    EXPECT_TRUE(row && row->downloadURL);
    auto bytes = row && row->downloadURL ? service->objects().getObject(*row->downloadURL) : std::nullopt;
    return bytes && *bytes ? **bytes : base::Bytes{};
  }
  // The service's own object route takes any bytes as the checkpoint's next version.
  void putAsCheckpoint(const base::Bytes& bytes) {
    const auto row = checkpointRow();
    ASSERT_TRUE(row);
    const auto now = marlowgate::Timestamp::inLocalZone(clock.now()).text();
    const SyncUpload upload{SyncObjectKind::other,
                            checkpointID(),
                            checkpointID(),
                            now,
                            now,
                            std::string(PartnersCheckpoint::formatKind),
                            PartnersCheckpoint::currentVersion,
                            static_cast<std::int64_t>(bytes.size()),
                            row->revision};
    auto started = service->objects().startUpload(ada().token, upload);
    ASSERT_TRUE(started);
    ASSERT_TRUE(service->objects().putObject(bytes, started->url));
    ASSERT_TRUE(service->objects().commitUpload(ada().token, started->uploadID));
  }
  void takeCheckpointAway() {
    service->seed([&](RulesTables&, RulesDataTables& data) {
      auto table = data.objects.find(ada().accountID);
      ASSERT_NE(table, data.objects.end());
      for (auto at = table->second.begin(); at != table->second.end(); ++at)
        if (at->second.row.objectID == checkpointID()) {
          table->second.erase(at);
          return;
        }
      FAIL() << "no checkpoint to take away";
    });
  }
  void tombstoneCheckpoint() {
    const auto row = checkpointRow();
    ASSERT_TRUE(row);
    ASSERT_TRUE(service->objects().tombstone(ada().token, SyncObjectKind::other, checkpointID(), checkpointID(),
                                             row->revision, marlowgate::Timestamp::inLocalZone(clock.now()).text()));
  }
  base::Bytes beforePause;
};

TEST_P(CheckpointTampered, TheComputerOnTheOldFileSharesNothingAndSaysWhy) {
  everyMeetingOn();
  secondsBea_ = personFor(second(), bea(), SharingState::on);
  ASSERT_TRUE(second().pass->readPartners());
  ASSERT_TRUE(checkpointRow()) << "every meeting's agreement raised the checkpoint";
  beforePause = checkpointBytes();
  pauseKeepingOnTheOldFile({secondDevice_});
  GetParam().act(*this);

  // The pass's other steps may well succeed: what counts is that no standing share is made or sent.
  for (int meeting = 1; meeting <= 2; ++meeting) {
    EXPECT_EQ(second().pass->makeStandingShares(meetingOnSecondWithBea(meeting)), 0) << "meeting " << meeting;
    (void)second().pass->pass();
  }
  EXPECT_EQ(incomingOfBea(), 0u);
  EXPECT_GE(count("share.paused"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    PartnersAcrossComputers, CheckpointTampered,
    ::testing::Values(CheckpointTamper{"ReplacedByBytesThatDoNotOpen",
                                       [](CheckpointTampered& test) { test.putAsCheckpoint(base::Bytes(60, 0x5A)); }},
                      CheckpointTamper{"TakenAway", [](CheckpointTampered& test) { test.takeCheckpointAway(); }},
                      CheckpointTamper{"Tombstoned", [](CheckpointTampered& test) { test.tombstoneCheckpoint(); }},
                      CheckpointTamper{
                          "PutBackToTheOneFromBeforeOnceTheNewerWasRead",
                          [](CheckpointTampered& test) {
                            EXPECT_EQ(test.second().pass->makeStandingShares(test.meetingOnSecondWithBea(90)), 0);
                            test.putAsCheckpoint(test.beforePause);
                          }}),
    [](const ::testing::TestParamInfo<CheckpointTamper>& info) { return info.param.name; });

}  // namespace
}  // namespace tallowmere::sharestest
