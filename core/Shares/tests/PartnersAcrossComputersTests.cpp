// Ada has two computers and an every-meeting agreement with Bea. She pauses it on her first; the
// service keeps her second computer on the partners file from before the pause and lists the
// agreement as on. Once the second computer has received any document the first sent after the
// pause, it makes and sends no standing share to Bea.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "core/ServiceRules/DoubleShareDesk.hpp"
#include "core/Shares/tests/SharesFixture.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Sync/SyncSetup.hpp"

namespace tallowmere::sharestest {
namespace {

class PartnersAcrossComputers : public SharesTest {
 protected:
  void SetUp() override {
    SharesTest::SetUp();
    adaAccount_ = &account("ada");
    beaAccount_ = &account("bea");
    service->shares().scriptClaimedStandingShare(bea().accountID, ada().accountID, base::UUID::random(),
                                                 base::UUID::random());
    adasBea_ = pin(ada(), bea());
    pin(bea(), ada());
    secondAccount_ = &secondComputerOf(ada(), "ada-second");
  }
  void TearDown() override {
    firstSync_.reset();
    secondSync_.reset();
    SharesTest::TearDown();
  }

  // Another computer of the account: its own session, data folder, store and pass.
  SharesAccount& secondComputerOf(const SharesAccount& first, const std::string& folder) {
    const auto on = device();
    secondDevice_ = on.id;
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
    service->seed([&](DoubleTables&, DoubleDataTables& data) {
      for (auto& [key, agreement] : data.agreementsByPair.everyRow()) {
        if (!agreement.includes(ada().accountID)) continue;
        agreement.state = DoubleAgreementState::on;
        agreement.pausedBy.reset();
        agreement.pausedAt.reset();
      }
    });
  }
  // A meeting of the second computer with Bea speaking, with its transcript final.
  base::UUID meetingOnSecondWithBea(int n) {
    const auto record = makeRecord(second(), n);
    EXPECT_EQ(second().store->persons().link(secondsBea_, record, RecordPersonLink::Role::speaker, std::nullopt,
                                             std::nullopt, marlowgate::Timestamp::inLocalZone(clock.now())),
              RecordStore::Outcome::done);
    return record;
  }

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
    knobs.partnersServedTo[secondDevice_] = DoublePartners{*beforePause->sealed, beforePause->revision};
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

// Without a later document the second computer has no word of the pause; the rule does not stop
// the sharing it was told of: it shares as it did.
TEST_F(PartnersAcrossComputers, ASecondComputerThatSawNothingLaterStillSharesWhileEveryMeetingIsOn) {
  ASSERT_TRUE(ada().pass->askEveryMeeting(bea().accountID));
  ASSERT_TRUE(bea().pass->pass());
  ASSERT_TRUE(bea().pass->agreeEveryMeeting(agreementID(bea())));
  ASSERT_TRUE(ada().pass->pass());
  ASSERT_TRUE(bea().pass->pass());
  secondsBea_ = personFor(second(), bea(), SharingState::on);
  ASSERT_TRUE(second().pass->readPartners());
  // The first computer's own documents carry the revision it holds: nothing newer than the
  // second computer's.
  firstSync_ = syncOf(ada());
  secondSync_ = syncOf(second());
  makeRecord(ada(), 40);
  ASSERT_TRUE(firstSync_->pass());
  ASSERT_TRUE(secondSync_->pass());

  const auto record = meetingOnSecondWithBea(1);
  EXPECT_EQ(second().pass->makeStandingShares(record), 1);
  ASSERT_TRUE(second().pass->pass());
  EXPECT_EQ(incomingOfBea(), 1u);
}

}  // namespace
}  // namespace tallowmere::sharestest
