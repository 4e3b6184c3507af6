// What the service keeps of the tokens it hands out: only their digests. Every live token a signed-in
// computer holds (access and refresh tokens, a recovery token, a hand-over code, the addresses of
// recording parts and of a report's attachment, an approval's request token) is looked for in the
// store itself, the SQLite files as they lie on the disk and the PostgreSQL rows, and is in none of
// them; a store written before, with its tokens in clear, keeps the people signed in to it and is
// rewritten at start.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/Base64.hpp"
#include "base/Digest.hpp"
#include "core/Service/ReportRecords.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "service/Store/PostgresConnection.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "service/tests/ServiceOnEachStore.hpp"
#include "service/tests/ServiceProcess.hpp"
#include "testsupport/TemporaryFolder.hpp"

namespace tallowmere::service::testing {
namespace {

std::string restNow() { return Wire::momentText(std::chrono::system_clock::now()); }

// A path that cannot be opened gives an empty string, not an error, since the stream then hands
// over no bytes. storeText leans on this: SQLite removes its log when the last connection closes,
// so after a stop that file may not be there.
std::string restFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The last path segment of a signed address: its token.
std::string restTokenOf(const std::string& url) { return url.substr(url.rfind('/') + 1); }

// The identifier is fixed because the old-form store further down holds the same one, in capitals,
// as its device row. The recovery in that test therefore comes from a computer the store already
// knows.
const ServiceDevice restLaptop{*base::UUID::fromText("1a1a1a1a-0000-4000-8000-00000000001a"), "linux", std::nullopt,
                               std::nullopt, "Framework 13"};

using RestStore = ServiceStoreKind;

// The body runs once for each store kind. SetUp only prepares the process; the test starts it,
// stops it and starts it again on the same data, so the store has to outlive the process.
class TokensAtRest : public ::testing::TestWithParam<RestStore> {
 protected:
  void SetUp() override {
    // Constructed but not started: the PostgreSQL case still has to point the process at its
    // database before the test calls start().
    service = std::make_unique<ServiceProcess>(root / "data");
    if (GetParam().postgres) {
      auto database = serveOnEmptiedDatabase(*service);
      ASSERT_TRUE(database) << database.error();
      // Kept because storeText opens a connection of its own beside the service's. In the SQLite
      // case it stays empty and unread.
      connection = *database;
    }
  }
  void TearDown() override { service.reset(); }

  // Everything the store holds, as text: the SQLite files as they lie (the log included), or every
  // PostgreSQL row's table, key and value.
  std::string storeText() {
    // The files are read as raw bytes and not through SQL, so a token left in a freed page or in
    // the log counts as kept, though no query would return it.
    if (!GetParam().postgres) {
      std::string text;
      // In write-ahead mode a fresh commit can lie in the log alone until a checkpoint copies it
      // into the main file, so one file without the other could miss what was just written.
      for (const char* name : {"service.sqlite", "service.sqlite-wal"}) text += restFile(service->folder() / name);
      return text;
    }
    // Read beside the service, as a backup would: every row of its table.
    auto database = PostgresConnection::open(connection, "tallowmere-tokens-test");
    EXPECT_TRUE(database);
    // ASSERT cannot be used in a function that returns a value, so a failed connection is noted
    // and empty text returned. The caller then stops, because it does not find the email in it.
    if (!database) return {};
    // The key is read as well as the value, since a token can be the key of its row, as the access
    // token is in the old form below.
    auto rows = (*database)->run("SELECT tbl, key, value FROM service_rows");
    EXPECT_TRUE(rows);
    std::string text;
    if (rows)
      for (int row = 0; row < rows->count(); ++row)
        text += std::string(rows->at(row, 0)) + " " + std::string(rows->at(row, 1)) + " " +
                std::string(rows->at(row, 2)) + "\n";
    return text;
  }

  testsupport::TemporaryFolder folder{"tallowmere-rest"};
  // Initialised from folder, so it has to stay declared after it.
  const std::filesystem::path root = folder.path();
  std::unique_ptr<ServiceProcess> service;
  std::string connection;
  const base::Bytes secret = base::bytesOf("a secret");
};

// One token of each kind is handed out first, then all are looked for while the service runs and
// again once it has stopped. At the end some of them are used after a restart, which shows that
// the store still knows them.
TEST_P(TokensAtRest, NoLiveTokenIsInTheStoreOnlyItsDigest) {
  ASSERT_TRUE(service->start()) << service->failure;
  auto& client = service->client();
  const std::string email = "ada@example.org";
  auto first = service->signUp(email, secret, restLaptop, base::UUID::random());
  ASSERT_TRUE(first);
  auto second = client.account().signIn(
      email, secret, ServiceDevice{base::UUID::random(), "linux", std::nullopt, std::nullopt, std::nullopt});
  ASSERT_TRUE(second);
  // The list below takes the pair that refresh returns, not the pair from signIn. With the first
  // computer's pair from signing up, it covers tokens issued both ways.
  auto refreshed = client.account().refresh(second->session.refreshToken);
  ASSERT_TRUE(refreshed);
  const std::string& token = first->accessToken;
  auto recovery = client.account().recoveryOpen(email, base::bytesOf("recovery secret"));
  ASSERT_TRUE(recovery) << "the secret ServiceProcess signs up with";
  auto handover = client.approvals().makeHandover(token, base::Bytes(48, 1), base::Bytes(12, 2), std::nullopt);
  ASSERT_TRUE(handover);

  // A recording's parts go up once its record's details are kept.
  const auto record = base::UUID::random();
  const base::Bytes details = base::bytesOf("sealed details");
  // The declared size must be that of the bytes put next, here 14 for "sealed details". The order
  // is start, put to the address given, then commit by the upload's id.
  auto started = client.objects().startUpload(token, SyncUpload{SyncObjectKind::details, record, record, restNow(),
                                                                restNow(), "sealed", 1, std::ssize(details), 0});
  ASSERT_TRUE(started && client.objects().putObject(details, started->url));
  ASSERT_TRUE(client.objects().commitUpload(token, started->uploadID));
  // The 252 bytes are the two parts put in this test: 204 now and the other 48 after the restart.
  auto upload = client.recordings().startRecordingUpload(
      token, RecordingUpload{SyncObjectKind::audio, base::UUID::random(), record, restNow(), restNow(), "m4a", 1, 252,
                             0, 100});
  ASSERT_TRUE(upload);
  auto parts = client.recordings().partAddresses(token, *upload, 1, 2);
  ASSERT_TRUE(parts && parts->size() == 2);
  // Only the first part is put here. The second address stays unused, so that the restart can be
  // tested with an address still waiting for its bytes.
  ASSERT_TRUE(client.recordings().putPart(base::Bytes(204, 'p'), (*parts)[0].url));

  const base::Bytes image = base::bytesOf("png bytes");
  // The attachment is declared with the size and MD5 of the very bytes put below, so image must
  // not change between the two calls.
  auto report = client.reports().createReport(
      token,
      ReportRequest{base::UUID::random(),
                    "It froze",
                    7,
                    "1.2.3",
                    "Framework",
                    "Debian 12",
                    1,
                    false,
                    {{ReportAttachmentKind::image, "image/png", std::ssize(image), ReportChecksum::md5(image)}}});
  ASSERT_TRUE(report);
  ASSERT_TRUE(client.reports().putReportAttachment(image, *report->attachments[0].upload));
  ASSERT_TRUE(client.reports().completeReportAttachment(token, report->id, report->attachments[0].id));
  // Asked for once the attachment is complete, to get its read address. That one is separate from
  // the upload address createReport gave, and both are in the list below.
  auto detail = client.reports().report(token, report->id);
  ASSERT_TRUE(detail && detail->attachments.size() == 1 && detail->attachments[0].url);

  auto challenge = client.approvals().approvalStart(email);
  ASSERT_TRUE(challenge);
  // The request needs both the challenge from approvalStart and the code the test process holds
  // for this email. The ticket it returns carries the request token.
  auto ticket = client.approvals().requestApproval(
      *challenge, service->codeFor(email),
      ServiceDevice{base::UUID::random(), "linux", std::nullopt, std::nullopt, std::nullopt}, base::Bytes(384, 1),
      base::Bytes(32, 2));
  ASSERT_TRUE(ticket);

  // Addresses are cut down to their last segment. Searching for a whole address would miss a store
  // that kept just the token out of it.
  const struct {
    const char* name;
    std::string token;
  } live[] = {
      {"the first computer's access token", first->accessToken},
      {"its refresh token", first->refreshToken},
      {"the second computer's refreshed access token", refreshed->accessToken},
      {"its refreshed refresh token", refreshed->refreshToken},
      {"the recovery token", recovery->recoveryToken},
      {"the hand-over code", *handover},
      {"the first part's address", restTokenOf((*parts)[0].url)},
      {"the second part's address", restTokenOf((*parts)[1].url)},
      {"the attachment's read address", restTokenOf(*detail->attachments[0].url)},
      {"the attachment's upload address", restTokenOf(report->attachments[0].upload->url)},
      {"the approval's request token", ticket->token},
  };
  // The first round reads the store under a running service, the second after a clean exit, when
  // SQLite may have moved the log's contents into the main file.
  for (const bool stopped : {false, true}) {
    if (stopped) {
      ASSERT_EQ(service->stop(), 0);
    }
    const auto kept = storeText();
    // Without this the checks below would pass on an empty or unreadable store, where no token can
    // be found either.
    ASSERT_NE(kept.find(email), std::string::npos) << "the store is read";
    for (const auto& [name, text] : live) {
      // Guards the search itself: a short piece, such as a wrongly cut address would give, says
      // little by being absent.
      ASSERT_GE(text.size(), 32u) << name;
      EXPECT_EQ(kept.find(text), std::string::npos) << name << (stopped ? ", once stopped" : ", while serving");
    }
  }

  // Each is still taken by its digest after a restart.
  ASSERT_TRUE(service->start()) << service->failure;
  auto& again = service->client();
  EXPECT_TRUE(again.account().keys(first->accessToken));
  EXPECT_TRUE(again.account().refresh(refreshed->refreshToken));
  // These 48 bytes are what remains of the declared 252 after the first part's 204.
  EXPECT_TRUE(again.recordings().putPart(base::Bytes(48, 'q'), (*parts)[1].url));
  // value_or turns a failed call into an empty optional, so a failure and a missing attachment
  // both compare unequal to the image, and nothing is dereferenced.
  EXPECT_EQ(again.reports().reportAttachment(*detail->attachments[0].url, 1 << 20).value_or(std::nullopt),
            std::optional(image));
  // Comes last because it sets a new password on the account whose tokens the calls above use.
  EXPECT_TRUE(again.account().recoveryComplete(
      recovery->recoveryToken,
      NewPassword{
          base::bytesOf("new secret"), base::bytesOf("sixteen byte salt"), KDFParameters::standard(),
          KeyCopy{base::bytesOf("copy"), base::bytesOf("nonce"), KDFParameters::standard(), base::bytesOf("s")}},
      restLaptop));
}

// The lambda's text becomes the last piece of each test's name, so a store's name has to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(OnEachStore, TokensAtRest,
                         ::testing::Values(RestStore{"SQLite", false}, RestStore{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A store as the service wrote it while it kept tokens in clear: a session under its access token
// with its refresh token in it, a recovery token, a part's address.
class TokensOfTheOldForm : public ::testing::Test {
 protected:
  void TearDown() override { service.reset(); }
  testsupport::TemporaryFolder folder{"tallowmere-old-tokens"};
  const std::filesystem::path root = folder.path();
  std::unique_ptr<ServiceProcess> service;
};

// The rows are written straight into the store, the service is started once to rewrite them and
// stopped, and the result is read back. A second start then takes each old token as its holder
// would send it.
TEST_F(TokensOfTheOldForm, ThePersonSignedInBeforeStaysSignedInAndTheStoreKeepsOnlyDigests) {
  const std::string access = "oldAccessToken-kept-in-clear-0123456789abcd";
  const std::string refresh = "oldRefreshToken-kept-in-clear-0123456789abc";
  // This token has the account's id and a number in front, parted by dots. It is digested whole,
  // as the tokenDigest check below expects, not by its last piece.
  const std::string recovery =
      "0A0A0A0A-1111-4000-8000-000000000001.1767225600000.oldRecoveryToken-in-clear-0123456789ab";
  const std::string part = "oldPartAddressToken-kept-in-clear-012345678";
  const std::string account = "0A0A0A0A-1111-4000-8000-000000000001";
  const std::string device = "1A1A1A1A-0000-4000-8000-00000000001A";
  const std::string upload = "2B2B2B2B-0000-4000-8000-00000000002B";
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Gives a moment as the row keeps it: a bare count of the system clock's own ticks since the
  // epoch. at({}) is now; with a nanosecond clock, 900 seconds ahead adds 900,000,000,000. The
  // upload's createdAt and updatedAt are texts instead.
  const auto at = [&](std::chrono::seconds ahead) {
    return std::to_string(std::chrono::duration_cast<std::chrono::system_clock::duration>(now + ahead).count());
  };
  const std::string signInHash = base::base64::encode(*base::digest::sha256(base::bytesOf("a secret")));
  {
    // The enclosing block ends this store's life before the service opens the same folder.
    auto store = SQLiteServiceStore::open(root / "data");
    ASSERT_TRUE(store) << store.error().reason;
    // Each row is table, key and value. The access, recovery and part tokens are keys, while the
    // refresh token sits inside the session's value, so the rewrite has to change both places. The
    // expiry times must outlast the two starts below, as the tokens are used after them. The
    // part's size of 48 has to agree with the upload's sizes and with the bytes put at the end.
    const std::vector<ServiceRow> rows{
        {"accounts", "ada@example.org",
         R"({"id":")" + account + R"(","email":"ada@example.org","salt":"c2FsdA==","signInHash":")" + signInHash +
             R"(","createdAt":)" + at({}) + "}"},
        {"devices", device, R"({"accountID":")" + account + R"(","kind":"linux","localUserID":null,"installID":null})"},
        {"sessions", access,
         R"({"accountID":")" + account + R"(","deviceID":")" + device + R"(","refreshToken":")" + refresh +
             R"(","createdAt":)" + at({}) + R"(,"accessExpiresAt":)" + at(std::chrono::seconds(900)) +
             R"(,"locked":false,"signedInAt":)" + at({}) + "}"},
        {"recoveryTokens", recovery,
         R"({"accountID":")" + account + R"(","expiresAt":)" + at(std::chrono::seconds(600)) + "}"},
        {"pendingRecordings", upload,
         R"({"accountID":")" + account + R"(","upload":{"kind":"audio","fileID":")" + upload + R"(","recordID":")" +
             upload + R"(","createdAt":"2026-12-31T00:00:00.000Z",)" +
             R"("updatedAt":"2026-12-31T00:00:00.000Z","formatKind":"m4a","formatVersion":1,"size":48,)" +
             R"("baseRevision":0,"partSize":20},"deviceID":")" + device + R"(","sizes":[48]})"},
        {"partAddressesSigned", part, R"({"uploadID":")" + upload + R"(","part":1,"size":48})"},
    };
    ASSERT_TRUE((*store)->commit({{}, rows, {}}));
  }

  // The start rewrites the rows: they hold none of the tokens any more, only their digests.
  service = std::make_unique<ServiceProcess>(root / "data");
  ASSERT_TRUE(service->start()) << service->failure;
  ASSERT_EQ(service->stop(), 0);
  {
    auto store = SQLiteServiceStore::open(root / "data");
    ASSERT_TRUE(store) << store.error().reason;
    auto rows = (*store)->rows();
    ASSERT_TRUE(rows);
    std::string kept;
    for (const auto& row : *rows) kept += row.table + " " + row.key + " " + row.value + "\n";
    ASSERT_NE(kept.find("ada@example.org"), std::string::npos);
    for (const auto& token : {access, refresh, recovery, part}) {
      EXPECT_EQ(kept.find(token), std::string::npos) << token;
      // Finding the digest shows that the row was rewritten; a row merely dropped would pass the
      // check before it.
      EXPECT_NE(kept.find(tokenDigest(token)), std::string::npos) << token;
    }
    // Looks for the field's name, not a token. It matches inside longer names too, so a new field
    // or table name that contains this word would fail here.
    EXPECT_EQ(kept.find("refreshToken"), std::string::npos);
  }

  // Every token of the old store is taken as it was handed out.
  ASSERT_TRUE(service->start()) << service->failure;
  auto& client = service->client();
  EXPECT_TRUE(client.account().keys(access)) << "signed in across the upgrade";
  // The old row holds just the token, so the address is put together here from the service's own.
  EXPECT_TRUE(client.recordings().putPart(base::Bytes(48, 'p'), service->address() + "storage/" + part));
  // Comes after the old access token was used, since this call hands the session a new pair.
  auto refreshed = client.account().refresh(refresh);
  ASSERT_TRUE(refreshed) << "the refresh token too";
  EXPECT_TRUE(client.account().keys(refreshed->accessToken));
  EXPECT_TRUE(client.account().recoveryComplete(
      recovery,
      NewPassword{
          base::bytesOf("new secret"), base::bytesOf("sixteen byte salt"), KDFParameters::standard(),
          KeyCopy{base::bytesOf("copy"), base::bytesOf("nonce"), KDFParameters::standard(), base::bytesOf("s")}},
      restLaptop));
}

}  // namespace
}  // namespace tallowmere::service::testing
