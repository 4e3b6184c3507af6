// On PostgreSQL the committing thread sends the next group of commits while the server still works
// on the last, on the same session, so that the server finds the next group waiting when it ends
// one instead of waiting for the service's round trip. Each request is still answered only once its
// group has landed, in the order the tables made them; a group the server refuses takes every group
// sent behind it with it (their changes were taken over tables that assumed it landed): their
// requests are answered 503, the tables go back as the store keeps them, and a commit asked again is
// kept. Run on the program itself behind its real front, with clients writing at once, its session
// to the server through a socket that sees how many of its transactions are on their way at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "core/Service/ServiceError.hpp"
#include "core/Service/Wire.hpp"
#include "service/Store/PostgresConnection.hpp"
#include "service/tests/CountedPostgresService.hpp"
#include "service/tests/SmallDisk.hpp"

namespace tallowmere::service::testing {
namespace {

const ServiceDevice onTheirWayLaptop{*base::UUID::fromText("31111111-2222-4333-8444-999999999999"), "linux",
                                     std::nullopt, std::nullopt, "Framework 13"};

// How long, and for how many objects, writers go on at most while the test waits for what it
// checks (a few dozen objects show it).
constexpr auto onTheirWayPatience = std::chrono::minutes(2);
constexpr std::size_t onTheirWayMostObjects = 2000;

// What the writers were told: the objects acknowledged (by record, with the revision each took),
// the uploads whose commit was answered 503, the starts and storage writes answered 503, and any
// other refusal.
struct OnTheirWayWrites {
  std::vector<std::pair<base::UUID, std::int64_t>> acknowledged;
  std::vector<std::pair<base::UUID, base::UUID>> refusedCommits;  // record, upload
  std::vector<base::UUID> refusedBeforeTheCommit;                 // record
  int otherFailures = 0;
};

// Whether a call was answered 503, which the program's client tells as a service out of reach.
bool onTheirWay503(const ServiceError& error) { return std::holds_alternative<ServiceUnreachable>(error); }

class CommitsOnTheirWay : public CountedPostgresService {
 protected:
  void SetUp() override {
    CountedPostgresService::SetUp();
    if (HasFatalFailure()) return;
    auto session =
        service->signUp("ada@example.org", base::bytesOf("first secret"), onTheirWayLaptop, base::UUID::random());
    ASSERT_TRUE(session);
    token = session->accessToken;
    auto opened = PostgresConnection::open(serverConnection, "commits-on-their-way-test");
    ASSERT_TRUE(opened) << opened.error().message;
    admin = std::move(*opened);
  }
  void TearDown() override {
    CountedPostgresService::TearDown();
    if (admin) (void)admin->run("DROP TRIGGER IF EXISTS on_their_way_refuse ON service_rows");
  }

  // Eight computers of the account writing 4 KiB details objects (start, storage write, commit) at
  // once, each through a client of its own, until `enough` says so (or the patience runs out).
  template <typename Enough>
  OnTheirWayWrites writeUntil(Enough enough) {
    constexpr int writers = 8;
    std::mutex lock;
    OnTheirWayWrites writes;
    std::atomic<bool> stop = false;
    std::vector<std::thread> threads;
    for (int writer = 0; writer < writers; ++writer)
      threads.emplace_back([&, writer, client = std::shared_ptr(service->newClient())] {
        auto& objects = client->objects();
        for (int n = 0; !stop; ++n) {
          const auto record = base::UUID::random();
          base::Bytes bytes(4096, static_cast<std::uint8_t>(writer * 31 + n));
          const auto now = Wire::momentText(std::chrono::system_clock::now());
          auto started = objects.startUpload(
              token, SyncUpload{SyncObjectKind::details, record, record, now, now, "sealed", 1, 4096, 0});
          std::optional<ServiceError> failed;
          if (!started)
            failed = started.error();
          else if (auto put = objects.putObject(bytes, started->url); !put)
            failed = put.error();
          if (failed) {
            std::lock_guard held(lock);
            if (onTheirWay503(*failed))
              writes.refusedBeforeTheCommit.push_back(record);
            else
              ++writes.otherFailures;
            continue;
          }
          auto revision = objects.commitUpload(token, started->uploadID);
          std::lock_guard held(lock);
          if (revision)
            writes.acknowledged.emplace_back(record, *revision);
          else if (onTheirWay503(revision.error()))
            writes.refusedCommits.emplace_back(record, started->uploadID);
          else
            ++writes.otherFailures;
        }
      });
    const auto until = std::chrono::steady_clock::now() + onTheirWayPatience;
    while (std::chrono::steady_clock::now() < until) {
      {
        std::lock_guard held(lock);
        if (enough(writes) || writes.acknowledged.size() >= onTheirWayMostObjects) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop = true;
    for (auto& thread : threads) thread.join();
    return writes;
  }

  // Whether the object of the record is there, as a second computer finds it.
  bool listed(const base::UUID& record) {
    return static_cast<bool>(service->client().objects().object(token, SyncObjectKind::details, record));
  }

  std::unique_ptr<PostgresConnection> admin;
  std::string token;
};

TEST_F(CommitsOnTheirWay, ConcurrentWritersGroupsGoToTheServerBeforeTheOneBeforeIsAnsweredAndEachIsKeptInOrder) {
  const auto writes = writeUntil([&](const OnTheirWayWrites& so) {
    return counter->mostTransactionsOnTheirWay() >= 2 && so.acknowledged.size() >= 50;
  });
  EXPECT_GE(counter->mostTransactionsOnTheirWay(), 2);
  EXPECT_EQ(counter->mostTransactionsOnTheirWay(), 2) << "at most one group waits behind the one on the server";
  EXPECT_TRUE(writes.refusedCommits.empty());
  EXPECT_TRUE(writes.refusedBeforeTheCommit.empty());
  EXPECT_EQ(writes.otherFailures, 0);
  // Each commit took a revision of its own, and every object acknowledged is there.
  std::set<std::int64_t> revisions;
  for (const auto& [record, revision] : writes.acknowledged) {
    EXPECT_TRUE(revisions.insert(revision).second) << "revision " << revision << " answered twice";
    EXPECT_TRUE(listed(record)) << "acknowledged and not kept: " << record.text();
  }
}

TEST_F(CommitsOnTheirWay, AConcurrentGroupTheServerRefusesFailsWithTheGroupsBehindItAndEachCommitAskedAgainIsKept) {
  // Refuses the first statement that writes rows once armed (a sequence counts on through a
  // rollback, so the statements after that one go through): a server that fails one commit.
  for (const char* sql :
       {"CREATE SEQUENCE IF NOT EXISTS on_their_way_writes", "SELECT setval('on_their_way_writes', 1000)",
        "CREATE OR REPLACE FUNCTION on_their_way_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ "
        "BEGIN IF nextval('on_their_way_writes') = 1 THEN RAISE EXCEPTION 'refused by the test'; "
        "END IF; RETURN NULL; END $$",
        "CREATE TRIGGER on_their_way_refuse BEFORE INSERT ON service_rows FOR EACH STATEMENT "
        "EXECUTE FUNCTION on_their_way_refuse()"}) {
    auto ran = admin->run(sql);
    ASSERT_TRUE(ran) << sql << ": " << ran.error().message;
  }
  // Armed once groups are on their way one behind the other, then written on until a commit was
  // refused and more were acknowledged after it.
  bool armed = false;
  std::size_t acknowledgedWhenRefused = 0;
  const auto writes = writeUntil([&](const OnTheirWayWrites& so) {
    if (!armed && counter->mostTransactionsOnTheirWay() >= 2)
      armed = static_cast<bool>(admin->run("SELECT setval('on_their_way_writes', 1, false)"));
    if (so.refusedCommits.empty() && so.refusedBeforeTheCommit.empty()) return false;
    if (acknowledgedWhenRefused == 0) acknowledgedWhenRefused = so.acknowledged.size() + 1;
    return so.acknowledged.size() >= acknowledgedWhenRefused + 20;
  });
  ASSERT_TRUE(armed);
  // Every failure a writer saw was a 503 of the refusal (or of a group behind it).
  EXPECT_GT(writes.refusedCommits.size() + writes.refusedBeforeTheCommit.size(), 0u);
  EXPECT_EQ(writes.otherFailures, 0);
  for (const auto& [record, revision] : writes.acknowledged)
    EXPECT_TRUE(listed(record)) << "acknowledged and not kept: " << record.text();
  // A commit answered 503 was either never applied, and is applied now, or applied once, and its
  // retry answers as it would have: either way the object is there once, with a revision of its own.
  std::set<std::int64_t> revisions;
  for (const auto& [record, revision] : writes.acknowledged) revisions.insert(revision);
  for (const auto& [record, uploadID] : writes.refusedCommits) {
    auto revision = service->client().objects().commitUpload(token, uploadID);
    ASSERT_TRUE(revision) << "a commit answered 503 is refused when asked again: " << record.text();
    EXPECT_TRUE(revisions.insert(*revision).second) << "revision " << *revision << " answered twice";
    EXPECT_TRUE(listed(record));
  }
}

// What an operator meets while groups are on their way: the disk of the service's tables fills up
// (then room is made), or the server ends the service's sessions (and takes new ones at once).
enum class OnTheirWayTrouble { diskFills, sessionsEnded };
struct OnTheirWayTroubleCase {
  const char* name;
  OnTheirWayTrouble trouble;
};

class CommitsOnTheirWayMeetTrouble : public CommitsOnTheirWay,
                                     public ::testing::WithParamInterface<OnTheirWayTroubleCase> {
 protected:
  void SetUp() override {
    CommitsOnTheirWay::SetUp();
    if (HasFatalFailure() || GetParam().trouble != OnTheirWayTrouble::diskFills) return;
    disk = std::make_unique<SmallDisk>(root / "disk");
    if (!disk->failure.empty()) GTEST_SKIP() << disk->failure;
    putTablesOnTheDisk();
  }
  void TearDown() override {
    service.reset();
    if (disk && disk->failure.empty()) {
      (*PostgresServer::shared())->emptyDatabase();
      (void)admin->run("DROP TABLESPACE IF EXISTS on_their_way_disk");
    }
    disk.reset();
    CommitsOnTheirWay::TearDown();
  }

  // Moves the service's tables and their indexes to a tablespace on the small disk.
  void putTablesOnTheDisk() {
    disk->makeTablespaceFolder(root);
    const auto create = "CREATE TABLESPACE on_their_way_disk LOCATION '" + disk->tablespaceFolder().string() + "'";
    for (const char* sql : {"DROP TABLESPACE IF EXISTS on_their_way_disk", create.c_str(),
                            "DO $$ DECLARE moved record; BEGIN "
                            "FOR moved IN SELECT tablename FROM pg_tables WHERE tablename LIKE 'service\\_%' LOOP "
                            "EXECUTE format('ALTER TABLE %I SET TABLESPACE on_their_way_disk', moved.tablename); "
                            "END LOOP; "
                            "FOR moved IN SELECT indexname FROM pg_indexes WHERE tablename LIKE 'service\\_%' LOOP "
                            "EXECUTE format('ALTER INDEX %I SET TABLESPACE on_their_way_disk', moved.indexname); "
                            "END LOOP; END $$"}) {
      auto ran = admin->run(sql);
      ASSERT_TRUE(ran) << sql << ": " << ran.error().message;
    }
  }

  // Brings the trouble on, from a thread of its own while the writers go on.
  void meetTrouble() {
    if (GetParam().trouble == OnTheirWayTrouble::diskFills)
      disk->fill();
    else
      (*PostgresServer::shared())->endServiceConnections();
  }

  std::unique_ptr<SmallDisk> disk;
};

TEST_P(CommitsOnTheirWayMeetTrouble, EachWriteIsKeptOrAnswered503AndWritesAreTakenAgainWithoutARestart) {
  const bool diskFills = GetParam().trouble == OnTheirWayTrouble::diskFills;
  std::thread trouble;
  std::atomic<bool> troubleMet = false;
  bool troubleOver = false;
  std::size_t acknowledgedWhenOver = 0;
  // Trouble once groups are on their way one behind the other; on a full disk, room made once a
  // write was refused; then written on until writes are acknowledged again.
  const auto writes = writeUntil([&](const OnTheirWayWrites& so) {
    if (!trouble.joinable() && counter->mostTransactionsOnTheirWay() >= 2 && so.acknowledged.size() >= 20)
      trouble = std::thread([&] {
        meetTrouble();
        troubleMet = true;
      });
    if (!troubleMet) return false;
    if (!troubleOver) {
      if (diskFills && so.refusedCommits.empty() && so.refusedBeforeTheCommit.empty()) return false;
      if (diskFills) disk->makeRoom();
      troubleOver = true;
      acknowledgedWhenOver = so.acknowledged.size();
    }
    return so.acknowledged.size() >= acknowledgedWhenOver + 20;
  });
  if (trouble.joinable()) trouble.join();
  ASSERT_TRUE(troubleOver) << "the trouble was never met, or on a full disk no write was refused";
  EXPECT_GE(writes.acknowledged.size(), acknowledgedWhenOver + 20) << "writes are taken again, with no restart";
  EXPECT_EQ(writes.otherFailures, 0) << "every refusal is a 503";
  if (diskFills) {
    EXPECT_GT(writes.refusedCommits.size() + writes.refusedBeforeTheCommit.size(), 0u);
  }

  // Started again, the service holds each object acknowledged, at the revision it was answered;
  // none whose start or bytes were refused; and each commit answered 503 either was not kept and
  // is kept now, or was kept and its retry answers the revision it holds.
  service->kill();
  ASSERT_TRUE(service->start()) << service->failure;
  auto& objects = service->client().objects();
  std::set<std::int64_t> revisions;
  for (const auto& [record, revision] : writes.acknowledged) {
    const auto row = objects.object(token, SyncObjectKind::details, record);
    ASSERT_TRUE(row) << "acknowledged and not kept: " << record.text();
    EXPECT_EQ(row->revision, revision) << record.text();
    EXPECT_TRUE(revisions.insert(revision).second) << "revision " << revision << " answered twice";
  }
  for (const auto& record : writes.refusedBeforeTheCommit)
    EXPECT_FALSE(listed(record)) << "never committed and kept: " << record.text();
  for (const auto& [record, uploadID] : writes.refusedCommits) {
    const auto before = objects.object(token, SyncObjectKind::details, record);
    const auto revision = objects.commitUpload(token, uploadID);
    ASSERT_TRUE(revision) << "a commit answered 503 is refused when asked again: " << record.text();
    if (before) {
      EXPECT_EQ(before->revision, *revision) << "kept, and its retry answers another revision";
    }
    EXPECT_EQ(objects.commitUpload(token, uploadID), *revision) << record.text();
    const auto after = objects.object(token, SyncObjectKind::details, record);
    ASSERT_TRUE(after) << record.text();
    EXPECT_EQ(after->revision, *revision) << record.text();
    if (!before) {
      EXPECT_TRUE(revisions.insert(*revision).second) << "revision " << *revision << " answered twice";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Troubles, CommitsOnTheirWayMeetTrouble,
                         ::testing::Values(OnTheirWayTroubleCase{"DiskFills", OnTheirWayTrouble::diskFills},
                                           OnTheirWayTroubleCase{"SessionsEnded", OnTheirWayTrouble::sessionsEnded}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service::testing
