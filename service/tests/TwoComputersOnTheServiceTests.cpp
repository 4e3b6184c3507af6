// Two computers of one account syncing through tallowmere-service, the program, with the
// program's own HTTPS client and libcurl; the service is stopped, killed and started again between
// the steps, and both computers still list and sync everything that was there. Once on the embedded
// store, once on PostgreSQL (reached over TCP with a password, which the service never prints).
#include <gtest/gtest.h>

#include "core/Sync/tests/TwoComputers.hpp"
#include "service/tests/PostgresServer.hpp"
#include "service/tests/ServiceProcess.hpp"

namespace tallowmere::synctest {
namespace {

enum class RoadStore { sqlite, postgres };

class TwoComputersOnTheService : public TwoComputersTest, public ::testing::WithParamInterface<RoadStore> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-road-XXXXXX";
    root_ = ::mkdtemp(pattern);
    std::string storeMembers;
    if (GetParam() == RoadStore::postgres) {
      auto server = service::testing::PostgresServer::shared();
      ASSERT_TRUE(server) << server.error();
      (*server)->emptyDatabase();
      storeMembers = "\"database\": \"" + (*server)->passwordURL() + "\"";
    }
    process_ = std::make_unique<service::testing::ServiceProcess>(root_ / "service");
    process_->configMembers = storeMembers;
    ASSERT_TRUE(process_->start()) << process_->failure;
    const auto onA = device();
    account_ = base::UUID::random();
    auto session = process_->signUp(email, signInSecretOf(email), onA, account_);
    ASSERT_TRUE(session);
    const auto onB = device();
    auto signedIn = process_->client().account().signIn(email, signInSecretOf(email), onB);
    ASSERT_TRUE(signedIn);
    setUp(a, "a", onA.id, session->accessToken);
    setUp(b, "b", onB.id, signedIn->session.accessToken);
    wire();
  }
  void TearDown() override {
    TwoComputersTest::TearDown();
    process_.reset();
  }

  // Both computers' engines on the service's client as it is now (a client of a process that
  // ended holds dead connections).
  void wire() {
    for (auto* computer : {&a, &b}) {
      auto setup = setupFor(*computer);
      setup.service = std::shared_ptr<ServiceClient>(std::shared_ptr<ServiceClient>{}, &process_->client());
      computer->engine = std::make_unique<SyncEngine>(std::move(setup));
    }
  }
  void restart(bool kill) {
    if (kill)
      process_->kill();
    else
      ASSERT_EQ(process_->stop(), 0);
    ASSERT_TRUE(process_->start()) << process_->failure;
    wire();
  }
  static std::string titleOn(SyncComputer& computer, int n) {
    auto record = computer.store->record(syncID(n));
    return record ? record->title : "<not listed>";
  }

  std::unique_ptr<service::testing::ServiceProcess> process_;
};

TEST_P(TwoComputersOnTheService, BothComputersListAndSyncEverythingAcrossRestartsOfTheService) {
  a.makeRecord(1, 1'700'000'100, {1});
  a.makeRecord(2, 1'700'000'200, {}, "Review");
  auto sent = a.pass();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->sent, 5);  // two details, two transcripts, one image

  restart(false);
  if (HasFatalFailure()) return;
  auto received = b.pass();
  ASSERT_TRUE(received);
  EXPECT_EQ(received->received, 5);
  EXPECT_EQ(titleOn(b, 1), "Planning");
  EXPECT_EQ(titleOn(b, 2), "Review");
  EXPECT_EQ(base::files::readText(b.store->record(syncID(1))->folder() / "images" / "image-1.png").value_or(""),
            "png bytes of 1");

  // B renames record 2; the service is killed once B was told, and A still gets the new title.
  auto renamed = b.details(2);
  renamed.title = "Review, renamed on B";
  renamed.updatedAt = marlowgate::Timestamp{1'700'000'300'000, 3600};
  b.writeDetails(b.store->record(syncID(2))->folder(), renamed);
  ASSERT_TRUE(b.pass());
  restart(true);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(a.pass());
  EXPECT_EQ(titleOn(a, 2), "Review, renamed on B");

  // Once more from the start: nothing is lost and nothing moves.
  restart(true);
  if (HasFatalFailure()) return;
  for (auto* computer : {&a, &b}) {
    auto quiet = computer->pass();
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->sent, 0) << computer->data;
    EXPECT_EQ(quiet->received, 0) << computer->data;
    EXPECT_EQ(titleOn(*computer, 1), "Planning") << computer->data;
    EXPECT_EQ(titleOn(*computer, 2), "Review, renamed on B") << computer->data;
  }
  ASSERT_EQ(process_->stop(), 0);
  const std::string kept = GetParam() == RoadStore::postgres ? "PostgreSQL (host=127.0.0.1 "
                                                             : (root_ / "service" / "service.sqlite").string();
  EXPECT_NE(process_->printed().find("tallowmere-service keeps its rows in " + kept), std::string::npos)
      << process_->printed();
  EXPECT_EQ(process_->printed().find(service::testing::PostgresServer::password), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stores, TwoComputersOnTheService, ::testing::Values(RoadStore::sqlite, RoadStore::postgres),
                         [](const auto& info) {
                           return std::string(info.param == RoadStore::sqlite ? "SQLite" : "PostgreSQL");
                         });

}  // namespace
}  // namespace tallowmere::synctest
