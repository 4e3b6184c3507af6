// Damaged rows planted in a real store (SQLite, and PostgreSQL with its bodies in the database)
// and the service program started on it: the start stops and names each row by its table and key
// (a secret key by its digest) and the reason, never what the row holds, and changes nothing;
// started with --set-aside-damaged it moves them whole into the table "setAside", keeps their
// bodies, and serves everything else as it was. A start finds a body by its size alone (a file's,
// or a row's of the database's own table of small bodies): one altered in place is named by
// `tallowmere-service check` and refused when it is read.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <tuple>

#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Service/Wire.hpp"
#include "packages/formats/JSONValue.hpp"
#include "service/Store/InlineBodies.hpp"
#include "service/Store/PostgresConnection.hpp"
#include "service/Store/PostgresServiceStore.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "service/Store/StateRows.hpp"
#include "service/tests/PostgresServer.hpp"
#include "service/tests/RawHttps.hpp"
#include "service/tests/ServiceProcess.hpp"
#include "testsupport/BuiltPrograms.hpp"

namespace tallowmere::service::testing {
namespace {

// Runs the real service program against a store that was changed behind its back while it was
// stopped. The fixture signs up one account, uploads one object and stops the service. Each test
// then opens the store directly to plant rows or rewrite the object's body, starts the program (or
// its check) and compares its output, the rows left and the object read back with what was
// planted. The access token from the fixture is used again after every later start, so reading the
// object also needs its session to have survived.
const ServiceDevice damagedLaptop{*base::UUID::fromText("21111111-2222-4333-8444-555555555555"), "linux", std::nullopt,
                                  std::nullopt, "Framework 13"};
// Planted as row keys and inside a row's value, then searched for in the output of a refused
// start, where none of the three may appear.
const char* const damagedAccessToken = "ada-access-token-4f7e";
const char* const damagedRefreshSecret = "refresh-secret-91b2";
const char* const damagedPartToken = "signed-part-token-77";

std::string damagedNow() { return Wire::momentText(std::chrono::system_clock::now()); }

// Gives the name a body is stored under, and the digest whose first 12 characters stand for a
// secret key in the output.
std::string damagedDigest(const std::string& text) { return stateRows::digestOf(SharedBytes(base::bytesOf(text))); }

// A damaged row, and the words its refusal must hold after "<place>: ".
struct DamagedCase {
  ServiceRow row;
  // The table and key as the program prints them, so for a secret key this is "sha256:" and the
  // start of its digest, not the key in `row`.
  std::string place;
  std::string reason;
};

// The store, and the size of the kept object's body: on SQLite a small one lies in the database
// beside its row, a larger one in a file of its own.
struct DamagedStore {
  // Becomes the end of the test's name, so it may hold only letters and digits.
  const char* name;
  bool postgres;
  // At least 31, the length of the text the body begins with.
  std::size_t keptSize;
};

// Leaves the service stopped at the end of SetUp, with one whole object in its store, so a test
// can change the store before it starts the program itself.
class DamagedRows : public ::testing::TestWithParam<DamagedStore> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-damaged-XXXXXX";
    // Writes the folder's real name over the X letters, which is why the pattern is a local array
    // and not a literal.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    if (GetParam().postgres) {
      auto server = PostgresServer::shared();
      ASSERT_TRUE(server) << server.error();
      (*server)->emptyDatabase();
      // Stays empty on SQLite; the other methods choose the store by that alone.
      connection = (*server)->socketConnection();
    }
    service = std::make_unique<ServiceProcess>(root / "data");
    if (!connection.empty()) service->configMembers = "\"database\": \"" + connection + "\"";
    ASSERT_TRUE(service->start()) << service->failure;
    auto session = service->signUp("ada@example.org", base::bytesOf("first secret"), damagedLaptop, account);
    ASSERT_TRUE(session);
    token = session->accessToken;
    auto& objects = service->client().objects();
    // Declares the body's size before the bytes are sent, so it is taken from `kept` and follows
    // the store's parameter.
    const SyncUpload upload{SyncObjectKind::details, record, record, damagedNow(), damagedNow(), "sealed", 1,
                            std::ssize(kept),        0};
    auto started = objects.startUpload(token, upload);
    ASSERT_TRUE(started);
    // The address comes from the started upload, and the commit names that upload's id, so the
    // three steps must run in this order.
    ASSERT_TRUE(objects.putObject(kept, started->url));
    ASSERT_TRUE(objects.commitUpload(token, started->uploadID));
    // A clean stop, so that what the tests open next is a store at rest, and a later start is a
    // fresh reading of it.
    ASSERT_EQ(service->stop(), 0);
  }
  void TearDown() override {
    // Ends the process before its data folder is deleted under it.
    service.reset();
    std::filesystem::remove_all(root);
  }

  // Opens the store anew on each call and gives null if that fails. Callers use it as a temporary,
  // so it is closed again at the end of their statement and not held open while the service
  // starts.
  std::unique_ptr<ServiceStore> openStore() {
    if (connection.empty()) {
      auto store = SQLiteServiceStore::open(root / "data");
      return store ? std::move(*store) : nullptr;
    }
    auto store = PostgresServiceStore::open({connection, std::nullopt});
    return store ? std::move(*store) : nullptr;
  }

  // Every row of the store as it stands now, or none if they cannot be read.
  std::vector<ServiceRow> keptRows() {
    auto rows = openStore()->rows();
    return rows ? *rows : std::vector<ServiceRow>{};
  }

  // The kept object's body now holds other bytes of its size.
  void alterKeptObject(const std::string& bytes) {
    // A body of another size would be found damaged at the start, and the tests of the read would
    // never get that far. A failure here ends only this method, not the test that called it.
    ASSERT_EQ(bytes.size(), kept.size());
    // The same limit the store goes by: up to `InlineBodies::largest` the bytes are in the
    // database, above it in a file.
    if (connection.empty() && kept.size() <= InlineBodies::largest) {
      auto database = SQLiteConnection::open((root / "data" / "service.sqlite").string(), false);
      ASSERT_TRUE(database);
      ASSERT_TRUE((*database)->run("UPDATE bodies SET bytes = ? WHERE digest = ?",
                                   {base::bytesOf(bytes), damagedDigest(base::textOf(kept))}));
      // An UPDATE that matches no row succeeds as well, so the count is what proves the body was
      // really altered.
      ASSERT_EQ((*database)->changes(), 1) << "the body is not in the database";
      return;
    }
    if (connection.empty()) {
      // The file keeps its name, the digest of the whole body, while its content changes; that
      // mismatch is what the check has to find.
      std::ofstream(root / "data" / "bodies" / damagedDigest(base::textOf(kept)), std::ios::binary | std::ios::trunc)
          << bytes;
      return;
    }
    auto database = PostgresConnection::open(connection, "tallowmere-damaged-test");
    ASSERT_TRUE(database);
    // The parameter is sent as text and turned into bytes by the server; the test's bodies are
    // plain ASCII, so the bytes come out unchanged.
    ASSERT_TRUE((*database)->run("UPDATE service_bodies SET bytes = convert_to($1, 'UTF8') WHERE digest = $2",
                                 {bytes, damagedDigest(base::textOf(kept))}));
  }

  // `tallowmere-service check` on the data folder: its exit status and what it printed.
  std::pair<int, std::string> check() {
    // The pipe carries standard output alone, so errors are joined to it; the quotes keep the
    // folder one argument.
    const std::string line =
        std::string(TALLOWMERE_SERVICE_PROGRAM) + " check --data '" + (root / "data").string() + "' 2>&1";
    FILE* run = ::popen(line.c_str(), "r");
    if (!run) return {-1, ""};
    std::string printed;
    char buffer[4096];
    // Reads to the end of the output before closing, so the program is not cut off while it still
    // prints.
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, run)) > 0;) printed.append(buffer, count);
    const int status = ::pclose(run);
    // A program ended by a signal has no exit status and gives -1, which matches none of the
    // expected ones.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, printed};
  }

  // Reads the object as a device would, first its row and then the body at the row's download
  // address. Nothing comes back if either step fails, so comparing with `kept` covers both.
  std::optional<base::Bytes> keptObject() {
    auto row = service->client().objects().object(token, SyncObjectKind::details, record);
    if (!row || !row->downloadURL) return std::nullopt;
    auto body = service->client().objects().getObject(*row->downloadURL);
    return body ? *body : std::nullopt;
  }

  // One damaged row of each kind.
  std::vector<DamagedCase> damagedCases() {
    // `other` is the digest of a body that `plant` stores, `never` that of a body nobody stores.
    const std::string other = damagedDigest("other"), never = damagedDigest("never");
    const std::string accountKey = Wire::idText(account) + "/recordings|";
    // Builds an object's row that is well formed and differs only in the body it names and the
    // size it claims.
    const auto object = [](const std::string& digest, int size) {
      return R"({"row": {"kind": "audio", "revision": 1}, "bytes": {"body": ")" + digest + R"(", "size": )" +
             std::to_string(size) + "}}";
    };
    // Each row is wrong in one way, so its reason is certain. The part under "not-an-upload/1"
    // names a stored body with its true size, 5, leaving only the key at fault, while the second
    // object claims 7 bytes for the same body. The session's JSON is cut off after the refresh
    // secret, so a message quoting the text would give it away. Of the revisions,
    // 18446744073709551615 does not fit a signed 64-bit number; 9223372036854775807 just fits, and
    // is still refused as a count.
    std::vector<DamagedCase> cases = {
        {{"devices", "not-a-uuid", "{}"}, "devices not-a-uuid", "key is not a UUID"},
        {{"recordingParts", "not-an-upload/1", R"({"body": ")" + other + R"(", "size": 5})"},
         "recordingParts not-an-upload/1",
         "key is not an upload id and a part number"},
        {{"notices", "first", R"({"email": "a@example.org", "deviceKind": "linux"})"},
         "notices first",
         "key is not a position"},
        {{"sessions", damagedAccessToken,
          std::string(R"({"accountID": "x", "refreshToken": ")") + damagedRefreshSecret},
         "sessions sha256:" + damagedDigest(damagedAccessToken).substr(0, 12),
         "not JSON (at byte"},
        {{"partAddressesSigned", damagedPartToken, R"({"part": "two"})"},
         "partAddressesSigned sha256:" + damagedDigest(damagedPartToken).substr(0, 12),
         "type must be number, but is string"},
        {{"accounts", "grace@example.org", R"({"id": 5})"},
         "accounts grace@example.org",
         "type must be string, but is number"},
        {{"lastRevision", "31111111-2222-4333-8444-555555555555", "1.5"},
         "lastRevision 31111111-2222-4333-8444-555555555555",
         "a number that is not a whole one"},
        {{"lastRevision", "41111111-2222-4333-8444-555555555555", "1e300"},
         "lastRevision 41111111-2222-4333-8444-555555555555",
         "a number that is not a whole one"},
        {{"lastRevision", "51111111-2222-4333-8444-555555555555", "18446744073709551615"},
         "lastRevision 51111111-2222-4333-8444-555555555555",
         "a number out of range"},
        {{"lastRevision", "a1111111-2222-4333-8444-555555555555", "9223372036854775807"},
         "lastRevision a1111111-2222-4333-8444-555555555555",
         "a count out of range"},
        {{"sharesByID", "61111111-2222-4333-8444-555555555555", R"({"state": "lost"})"},
         "sharesByID 61111111-2222-4333-8444-555555555555",
         "not a known case"},
        {{"objects", accountKey + "71111111-2222-4333-8444-555555555555", object(never, 5)},
         "objects " + accountKey + "71111111-2222-4333-8444-555555555555",
         "body " + never},
        {{"objects", accountKey + "91111111-2222-4333-8444-555555555555", object(other, 7)},
         "objects " + accountKey + "91111111-2222-4333-8444-555555555555",
         "a body of another size than its row says"},
        {{"tableOfTomorrow", "1", "{}"}, "tableOfTomorrow 1", "a table this service does not know"},
    };
    return cases;
  }

  // The rows planted beside what the service keeps, with the body they name.
  void plant(const std::vector<DamagedCase>& cases) {
    ServiceChange planted;
    // Goes in with the rows in one commit, since without it the object claiming 7 bytes would be
    // refused for a missing body and not for its size.
    planted.bodies = {{damagedDigest("other"), SharedBytes(base::bytesOf("other"))}};
    for (const auto& c : cases) planted.written.push_back(c.row);
    EXPECT_TRUE(openStore()->commit(planted));
  }

  // Takes out the row by its own table and key, not by `place`, which may hold a digest.
  void remove(const DamagedCase& c) {
    ServiceChange removed;
    removed.removed.push_back({c.row.table, c.row.key});
    EXPECT_TRUE(openStore()->commit(removed));
  }

  std::vector<DamagedCase> plantDamagedRows() {
    auto cases = damagedCases();
    plant(cases);
    return cases;
  }

  std::filesystem::path root;
  std::string connection;
  std::unique_ptr<ServiceProcess> service;
  const base::UUID account = base::UUID::random();
  const base::UUID record = base::UUID::random();
  // The text is 31 characters long and dots fill the rest: none for a size of 31. A smaller size
  // would wrap around in the subtraction.
  const base::Bytes kept =
      base::bytesOf(std::string("the sealed details of a meeting") + std::string(GetParam().keptSize - 31, '.'));
  std::string token;
};

// Plants one row at a time, so a reason cannot be hidden by another row's, and takes it out again
// before the next.
TEST_P(DamagedRows, EachKindStopsTheStartNamedByItsPlaceAndReason) {
  for (const auto& c : damagedCases()) {
    plant({c});
    EXPECT_FALSE(service->start()) << c.place;
    const std::string& printed = service->printed();
    // Matches the heading, the place and the reason as one text, which also shows that the row is
    // the first one listed.
    EXPECT_NE(printed.find("the store holds 1 damaged row (nothing was changed):\n  " + c.place + ": " + c.reason),
              std::string::npos)
        << c.place << "\n"
        << printed;
    EXPECT_NE(printed.find("start with --set-aside-damaged"), std::string::npos) << printed;
    for (const char* secret : {damagedAccessToken, damagedRefreshSecret, damagedPartToken})
      EXPECT_EQ(printed.find(secret), std::string::npos) << secret << "\n" << printed;
    // Leaves no process on the store before it is opened to remove the row.
    service->kill();
    remove(c);
  }
  // With every planted row gone the store starts again, so the refusals left no lasting mark on
  // it.
  ASSERT_TRUE(service->start()) << service->printed();
  EXPECT_EQ(keptObject(), kept);
}

TEST_P(DamagedRows, AStartNamesEveryDamagedRowAtOnceAndChangesNothing) {
  const auto cases = plantDamagedRows();
  // Read after planting and before the start, so the comparison at the end covers the damaged rows
  // too.
  const auto before = keptRows();
  EXPECT_FALSE(service->start());
  const std::string& printed = service->printed();
  // All 14 planted rows are counted, so one damaged row does not end the search for others.
  EXPECT_NE(printed.find("the store holds " + std::to_string(cases.size()) + " damaged rows"), std::string::npos)
      << printed;
  for (const auto& c : cases)
    EXPECT_NE(printed.find("\n  " + c.place + ": " + c.reason), std::string::npos) << c.place << "\n" << printed;
  EXPECT_EQ(keptRows(), before) << "a refused start changes nothing";
}

TEST_P(DamagedRows, SetAsideTheyAreKeptWholeAndTheRestIsServed) {
  const auto cases = plantDamagedRows();
  service->arguments = {"--set-aside-damaged"};
  ASSERT_TRUE(service->start()) << service->printed();
  for (const auto& c : cases)
    EXPECT_NE(service->printed().find("damaged row set aside: " + c.place + ": " + c.reason), std::string::npos)
        << c.place << "\n"
        << service->printed();
  EXPECT_EQ(keptObject(), kept) << "what was not damaged is served as it was";
  ASSERT_EQ(service->stop(), 0);

  // Sets, because rows set aside have keys of their own and need not come back in the order they
  // were planted.
  std::set<std::tuple<std::string, std::string, std::string>> planted, setAside;
  for (const auto& c : cases) planted.emplace(c.row.table, c.row.key, c.row.value);
  for (const auto& row : keptRows()) {
    // Looks at every row left, so a row both copied to "setAside" and left in its old table is
    // caught.
    EXPECT_EQ(planted.count({row.table, row.key, row.value}), 0u) << row.table << " " << row.key << " is still read";
    if (row.table != "setAside") continue;
    const auto record = marlowgate::JSONValue::parse(row.value);
    ASSERT_TRUE(record && record->object());
    // A member that is missing or not a string reads as empty, which then shows up as a difference
    // between the sets.
    const auto text = [&](const char* name) {
      auto member = record->object()->find(name);
      return member == record->object()->end() || !member->second.string() ? std::string() : *member->second.string();
    };
    setAside.emplace(text("table"), text("key"), text("value"));
  }
  // Equality works both ways: no planted row was lost or changed, even the one whose value is not
  // JSON, and no sound row was set aside with them.
  EXPECT_EQ(setAside, planted);
  // The bodies the damaged rows name stay.
  EXPECT_TRUE(openStore()->body(damagedDigest("other")));

  // The rows set aside stop no later start.
  service->arguments.clear();
  ASSERT_TRUE(service->start()) << service->printed();
  EXPECT_EQ(keptObject(), kept);
}

TEST_P(DamagedRows, AnAlteredBodyOfItsSizeIsNamedByCheckAndNeverServed) {
  const std::string digest = damagedDigest(base::textOf(kept));
  // Only the last letter of the opening text changes, g to G, and whatever follows it is copied,
  // so the size stays the same.
  const std::string altered = "the sealed details of a meetinG" + base::textOf(kept).substr(31);
  // Whole, the check ends well; on SQLite it reads beside the running service (it takes no lock).
  if (connection.empty()) {
    ASSERT_TRUE(service->start()) << service->printed();
  }
  auto [whole, wholeText] = check();
  EXPECT_EQ(whole, 0) << wholeText;
  EXPECT_NE(wholeText.find("bodies read and hashed: all whole"), std::string::npos) << wholeText;
  if (connection.empty()) {
    // Stopped again so that the body is altered with no service running, as it already is on
    // PostgreSQL.
    ASSERT_EQ(service->stop(), 0);
  }

  alterKeptObject(altered);
  auto [damaged, damagedText] = check();
  EXPECT_EQ(damaged, 1) << damagedText;
  EXPECT_TRUE(damagedText.starts_with("damaged: objects ")) << damagedText;
  // The damage is reported under the row that names the body, with the digest the row expects and
  // not that of the altered bytes.
  EXPECT_NE(
      damagedText.find("/recordings|" + Wire::idText(record) + ": body " + digest + " does not match its digest\n"),
      std::string::npos)
      << damagedText;
  EXPECT_NE(damagedText.find(": 1 damaged"), std::string::npos) << damagedText;

  // The start found the body by its size (its file's, its row's) and read none of it; the read
  // refuses it, and says which body in the log.
  ASSERT_TRUE(service->start()) << service->printed();
  // The row itself is sound and still answered with an address; only the body behind it is
  // refused.
  auto row = service->client().objects().object(token, SyncObjectKind::details, record);
  ASSERT_TRUE(row && row->downloadURL);
  EXPECT_FALSE(service->client().objects().getObject(*row->downloadURL)) << "never the wrong bytes";
  // The client shows only that the read failed, so the same address is asked again over a plain
  // connection to see the status and the answer's text.
  const std::string path = row->downloadURL->substr(row->downloadURL->find("/storage/"));
  const auto answer =
      rawHttps(service->port(), "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 500);
  EXPECT_NE(answer->body.find("storage.damaged"), std::string::npos) << answer->body;
  EXPECT_EQ(answer->body.find(altered), std::string::npos);
  // Compares the whole line, so nothing of the body's content can follow the digest in the log.
  EXPECT_EQ(service->lineStartingWith("a stored body was refused on read: "),
            "a stored body was refused on read: body " + digest + " is missing or does not match its digest");
  // Mended in place, it is served again: a refusal is not remembered as a verdict.
  alterKeptObject(base::textOf(kept));
  // The service has not been restarted since it refused this body.
  EXPECT_EQ(keptObject(), kept);
}

// 31 gives the opening text without padding; `InlineBodies::largest + 1` is the smallest size that
// goes to a file.
INSTANTIATE_TEST_SUITE_P(OnEachStore, DamagedRows,
                         ::testing::Values(DamagedStore{"SQLite", false, 31},
                                           DamagedStore{"SQLiteBodyFile", false, InlineBodies::largest + 1},
                                           DamagedStore{"PostgreSQL", true, 31}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service::testing
