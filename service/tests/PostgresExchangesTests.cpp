// What each request costs the service's talk with PostgreSQL: its commit (its rows, the bodies they
// name and the transaction around them) goes to the server in one exchange, a round trip the
// request waits for, as a few statements that do not grow with the rows it writes, each of them
// parsed once when the session began (sent by name after that). Counted by a socket between the
// program and the server, on the program itself behind its real front.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "core/Service/Wire.hpp"
#include "service/Store/PostgresConnection.hpp"
#include "service/tests/CountedPostgresService.hpp"
#include "service/tests/PostgresServer.hpp"

namespace tallowmere::service::testing {
namespace {

const ServiceDevice exchangesLaptop{*base::UUID::fromText("11111111-2222-4333-8444-777777777777"), "linux",
                                    std::nullopt, std::nullopt, "Framework 13"};

std::string exchangesNow() { return Wire::momentText(std::chrono::system_clock::now()); }

class PostgresExchanges : public CountedPostgresService {};

// Requests of a computer's, in the order a computer sends them (most of them one request alone).
struct ExchangedStep {
  const char* what;
  std::function<bool()> send;
  int requests = 1;
};

TEST_F(PostgresExchanges, EachRequestsCommitIsOneRoundTripOfAFewStatementsParsedOnceWhateverItsRows) {
  auto& client = service->client();
  std::optional<base::UUID> challenge;
  std::string token;
  const auto record = base::UUID::random();
  StartedUpload upload;
  std::int64_t revision = 0;
  // A sealed file of ten parts at a part size of 100 (its header and first part 204 bytes, each
  // other part 128): each part a row of its own until the commit removes them.
  const base::Bytes recording(76 + 10 * 128, 0x3c);
  base::UUID recordingUpload;
  std::vector<UploadPartAddress> parts;
  const ExchangedStep steps[] = {
      {"a sign-up's code",
       [&] {
         auto started = client.account().signUpStart("ada@example.org");
         if (started) challenge = *started;
         return started.has_value();
       }},
      {"a sign-up (its account, session, device and keys)",
       [&] {
         SignUpRequest request;
         request.challengeID = *challenge;
         request.code = service->codeFor("ada@example.org");
         request.accountID = base::UUID::random();
         request.signInSecret = base::bytesOf("secret");
         request.device = exchangesLaptop;
         auto session = client.account().signUpComplete(request);
         if (session) token = session->accessToken;
         return session.has_value();
       }},
      {"an upload's start",
       [&] {
         auto started = client.objects().startUpload(
             token,
             SyncUpload{SyncObjectKind::details, record, record, exchangesNow(), exchangesNow(), "sealed", 1, 4096, 0});
         if (started) upload = *started;
         return started.has_value();
       }},
      {"the storage write of its 4 KiB body",
       [&] { return client.objects().putObject(base::Bytes(4096, 0x5a), upload.url).has_value(); }},
      {"its commit",
       [&] {
         auto committed = client.objects().commitUpload(token, upload.uploadID);
         if (committed) revision = *committed;
         return committed.has_value();
       }},
      {"a recording upload's start",
       [&] {
         auto started = client.recordings().startRecordingUpload(
             token, RecordingUpload{SyncObjectKind::audio, base::UUID::random(), record, exchangesNow(), exchangesNow(),
                                    "m4a", 1, std::ssize(recording), 0, 100});
         if (started) recordingUpload = *started;
         return started.has_value();
       }},
      {"its ten part addresses",
       [&] {
         auto addresses = client.recordings().partAddresses(token, recordingUpload, 1, 10);
         if (addresses) parts = *addresses;
         return addresses && addresses->size() == 10;
       }},
      {"its ten parts",
       [&] {
         for (std::size_t i = 0; i < parts.size(); ++i) {
           const auto from = recording.begin() + (i == 0 ? 0 : 76 + 128 * i);
           if (!client.recordings().putPart(base::Bytes(from, recording.begin() + 76 + 128 * (i + 1)), parts[i].url))
             return false;
         }
         return true;
       },
       10},
      {"the recording's commit (its ten parts' rows removed)",
       [&] { return client.objects().commitUpload(token, recordingUpload).has_value(); }},
      {"a tombstone of the object",
       [&] {
         return client.objects()
             .tombstone(token, SyncObjectKind::details, record, record, revision, exchangesNow(), std::nullopt, {})
             .has_value();
       }},
      {"a sign-out", [&] { return client.account().signOut(token).has_value(); }},
  };
  for (const auto& step : steps) {
    const int exchangesBefore = counter->exchanges();
    const int statementsBefore = counter->statements();
    const int parsesBefore = counter->parses();
    ASSERT_TRUE(step.send()) << step.what;
    // Answered after its commit, so counted whole: the exchange and its statements.
    EXPECT_EQ(counter->exchanges() - exchangesBefore, step.requests) << step.what;
    // BEGIN, a commit left to the next flush, the body, the rows written, the rows removed, COMMIT.
    EXPECT_LE(counter->statements() - statementsBefore, 6 * step.requests) << step.what;
    EXPECT_EQ(counter->parses() - parsesBefore, 0) << step.what;
  }
}

// The rows a commit removes are looked up by their keys however the table grew after the removal
// was first planned: a plan the server chose for a table of a few rows (reading it whole) and kept
// would read every row at each later removal. Counted by the server's own statistics of the
// table, waited for until they hold the removals (a backend sends them on within seconds).
TEST_F(PostgresExchanges, ACommitsRemovalsReadTheirRowsByKeyAfterTheTableGrew) {
  auto server = PostgresServer::shared();
  ASSERT_TRUE(server);
  auto admin = PostgresConnection::open((*server)->socketConnection(), "tallowmere-tests");
  ASSERT_TRUE(admin) << admin.error().message;
  // No analysis of the table meanwhile, which would make every plan of it again.
  ASSERT_TRUE((*admin)->run("ALTER TABLE service_rows SET (autovacuum_enabled = false)"));
  const auto session =
      service->signUp("grace@example.org", base::bytesOf("secret"), exchangesLaptop, base::UUID::random());
  ASSERT_TRUE(session);
  auto& client = service->client();
  // Each object's commit removes its pending upload and its staged body's row.
  const auto writeObjects = [&](int count) {
    for (int i = 0; i < count; ++i) {
      const auto record = base::UUID::random();
      auto started = client.objects().startUpload(
          session->accessToken,
          SyncUpload{SyncObjectKind::details, record, record, exchangesNow(), exchangesNow(), "sealed", 1, 64, 0});
      if (!started || !client.objects().putObject(base::Bytes(64, std::uint8_t(i)), started->url) ||
          !client.objects().commitUpload(session->accessToken, started->uploadID))
        return false;
    }
    return true;
  };
  struct TableScans {
    long whole = -1;
    long removed = -1;
  };
  const auto scansOnceRemoved = [&](long removed) {
    TableScans scans;
    for (int attempt = 0; attempt < 600 && scans.removed < removed; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      auto read = (*admin)->run(
          "SELECT seq_scan::text, n_tup_del::text FROM pg_stat_user_tables WHERE relname = 'service_rows'");
      if (!read || read->count() != 1) continue;
      scans = {std::atol(std::string(read->at(0, 0)).c_str()), std::atol(std::string(read->at(0, 1)).c_str())};
    }
    return scans;
  };
  ASSERT_TRUE(writeObjects(1));
  const auto small = scansOnceRemoved(2);
  ASSERT_GE(small.removed, 2);
  // Rows of a table the service never reads, as many as years of objects leave.
  ASSERT_TRUE(
      (*admin)->run("INSERT INTO service_rows (tbl, key, value) SELECT '\\x70616464696e67', int4send(n), '\\x' "
                    "FROM generate_series(1, 50000) AS n"));
  ASSERT_TRUE(writeObjects(5));
  const auto grown = scansOnceRemoved(small.removed + 10);
  ASSERT_GE(grown.removed, small.removed + 10);
  EXPECT_EQ(grown.whole, small.whole);
}

}  // namespace
}  // namespace tallowmere::service::testing
