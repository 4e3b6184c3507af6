// What a client starts and never finishes goes: an upload not committed closes at the moment its
// start answered, and is swept from the store with its parts, staged body and part addresses,
// while the service runs and at a start after it ran out. A per-account quota refuses an upload
// that would pass it, and stores nothing past it. On each store: SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Service/Wire.hpp"
#include "packages/formats/JSONValue.hpp"
#include "service/Store/PostgresConnection.hpp"
#include "service/tests/PostgresServer.hpp"
#include "service/tests/RawHttps.hpp"
#include "service/tests/ServiceProcess.hpp"

namespace tallowmere::service::testing {
namespace {

const ServiceDevice abandonedLaptop{*base::UUID::fromText("11111111-2222-4333-8444-666666666666"), "linux",
                                    std::nullopt, std::nullopt, "Framework 13"};

std::string abandonedNow() { return Wire::momentText(std::chrono::system_clock::now()); }

// What the store holds of uploads: its rows by table, and its bodies.
struct AbandonedCounts {
  std::map<std::string, int> rows;
  int bodies = 0;
  int of(const std::string& table) const { return rows.contains(table) ? rows.at(table) : 0; }
};

struct AbandonedStore {
  const char* name;
  bool postgres;
};

class AbandonedUploads : public ::testing::TestWithParam<AbandonedStore> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-abandoned-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    if (GetParam().postgres) {
      auto server = PostgresServer::shared();
      ASSERT_TRUE(server) << server.error();
      (*server)->emptyDatabase();
      database = (*server)->socketConnection();
    }
    service = std::make_unique<ServiceProcess>(root / "data");
  }
  void TearDown() override {
    service.reset();
    std::filesystem::remove_all(root);
  }

  // Starts the service with these members of service.json besides the store's, and signs up.
  void startWith(const std::string& members) {
    service->configMembers = members + (database.empty() ? "" : ", \"database\": \"" + database + "\"");
    ASSERT_TRUE(service->start()) << service->failure;
    auto session =
        service->signUp("ada@example.org", base::bytesOf("first secret"), abandonedLaptop, base::UUID::random());
    ASSERT_TRUE(session);
    token = session->accessToken;
  }

  AbandonedCounts counts() {
    AbandonedCounts counted;
    if (GetParam().postgres) {
      auto connection = PostgresConnection::open(database, "abandoned-uploads-test");
      EXPECT_TRUE(connection);
      if (!connection) return counted;
      auto rows = (*connection)->run("SELECT convert_from(tbl, 'UTF8'), count(*)::text FROM service_rows GROUP BY 1");
      EXPECT_TRUE(rows);
      for (int i = 0; rows && i < rows->count(); ++i)
        counted.rows[std::string(rows->at(i, 0))] = std::stoi(std::string(rows->at(i, 1)));
      auto bodies = (*connection)->run("SELECT count(*)::text FROM service_bodies");
      EXPECT_TRUE(bodies);
      if (bodies) counted.bodies = std::stoi(std::string(bodies->at(0, 0)));
      return counted;
    }
    auto connection = SQLiteConnection::open((root / "data" / "service.sqlite").string(), true);
    EXPECT_TRUE(connection);
    if (!connection) return counted;
    (void)(*connection)->each("SELECT tbl, count(*) FROM rows GROUP BY tbl", {}, [&](const SQLiteRow& row) {
      counted.rows[std::string(row[0].text().value_or(""))] = static_cast<int>(row[1].integer().value_or(0));
    });
    // The small bodies in the database's table, the larger ones as files.
    (void)(*connection)->each("SELECT count(*) FROM bodies", {}, [&](const SQLiteRow& row) {
      counted.bodies = static_cast<int>(row[0].integer().value_or(0));
    });
    for (const auto& entry : std::filesystem::directory_iterator(root / "data" / "bodies"))
      if (!entry.path().filename().string().starts_with(".")) ++counted.bodies;
    return counted;
  }

  // A request the client makes as it syncs, until `done` holds of what the store holds (at most
  // half a minute): what it held last.
  AbandonedCounts pollUntil(const std::function<bool(const AbandonedCounts&)>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    AbandonedCounts counted = counts();
    while (!done(counted) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      (void)service->client().objects().changes(token, 0, 10);
      counted = counts();
    }
    return counted;
  }

  // A start as a client sends it, over the raw front: the answer's upload id and "expiresAt",
  // with the moments just before and after it was asked.
  struct Started {
    int status = 0;
    std::string body;
    std::optional<base::UUID> uploadID;
    std::string url;
    std::optional<std::chrono::system_clock::time_point> expiresAt;
    std::chrono::system_clock::time_point askedFrom, askedTo;
  };
  Started rawStart(const std::string& path, const std::string& body) {
    Started started;
    started.askedFrom = std::chrono::system_clock::now();
    auto answer = rawHttps(service->port(), "POST " + path +
                                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                                "Authorization: Bearer " +
                                                token + "\r\nContent-Type: application/json\r\nContent-Length: " +
                                                std::to_string(body.size()) + "\r\n\r\n" + body);
    started.askedTo = std::chrono::system_clock::now();
    if (!answer) return started;
    started.status = answer->status;
    started.body = answer->body;
    auto document = marlowgate::JSONValue::parse(answer->body);
    const auto* object = document ? document->object() : nullptr;
    if (!object) return started;
    auto text = [&](const char* name) -> std::string {
      auto member = object->find(name);
      if (member == object->end() || !member->second.string()) return {};
      return *member->second.string();
    };
    started.uploadID = Wire::id(text("uploadId"));
    started.url = text("url");
    started.expiresAt = Wire::moment(text("expiresAt"));
    return started;
  }
  Started startDetails(const base::UUID& record, std::int64_t size, std::int64_t baseRevision = 0) {
    return rawStart("/v1/objects/details/" + Wire::idText(record) + "/uploads",
                    "{\"baseRevision\":" + std::to_string(baseRevision) + ",\"createdAt\":\"" + abandonedNow() +
                        "\",\"formatKind\":\"sealed\",\"formatVersion\":1,\"recordId\":\"" + Wire::idText(record) +
                        "\",\"size\":" + std::to_string(size) + ",\"updatedAt\":\"" + abandonedNow() + "\"}");
  }
  // A recording of 252 bytes in two parts of a 100-byte part size (204 and 48 bytes).
  Started startRecording(const base::UUID& record, const base::UUID& file) {
    return rawStart("/v1/objects/audio/" + Wire::idText(file) + "/uploads",
                    "{\"baseRevision\":0,\"createdAt\":\"" + abandonedNow() +
                        "\",\"formatKind\":\"m4a\",\"formatVersion\":1,\"partSize\":100,\"recordId\":\"" +
                        Wire::idText(record) + "\",\"size\":252,\"updatedAt\":\"" + abandonedNow() + "\"}");
  }

  std::optional<std::int64_t> storeDetails(const base::UUID& record, const std::string& text,
                                           std::int64_t baseRevision = 0) {
    auto& objects = service->client().objects();
    const SyncUpload upload{SyncObjectKind::details, record,      record, abandonedNow(), abandonedNow(), "sealed", 1,
                            std::ssize(text),        baseRevision};
    auto started = objects.startUpload(token, upload);
    if (!started || !objects.putObject(base::bytesOf(text), started->url)) return std::nullopt;
    auto revision = objects.commitUpload(token, started->uploadID);
    return revision ? std::optional(*revision) : std::nullopt;
  }

  // A single upload and a recording in parts left as a client stopped in the middle leaves them:
  // bodies put, nothing committed. The moment the later of them closes.
  struct Left {
    Started single, recording;
    std::vector<UploadPartAddress> parts;
  };
  Left leaveUploads() {
    Left left;
    const auto record = base::UUID::random();
    EXPECT_TRUE(storeDetails(record, "details"));
    left.single = startDetails(base::UUID::random(), 5);
    EXPECT_EQ(left.single.status, 200) << left.single.body;
    EXPECT_TRUE(service->client().objects().putObject(base::bytesOf("fives"), left.single.url));
    left.recording = startRecording(record, base::UUID::random());
    EXPECT_EQ(left.recording.status, 200) << left.recording.body;
    if (!left.recording.uploadID) return left;
    auto& recordings = service->client().recordings();
    auto parts = recordings.partAddresses(token, *left.recording.uploadID, 1, 2);
    EXPECT_TRUE(parts);
    if (!parts || parts->size() != 2) return left;
    left.parts = *parts;
    EXPECT_TRUE(recordings.putPart(base::Bytes(204, 1), left.parts[0].url));
    EXPECT_TRUE(recordings.putPart(base::Bytes(48, 2), left.parts[1].url));
    return left;
  }
  static bool abandonedNone(const AbandonedCounts& c) {
    return c.of("pendingUploads") == 0 && c.of("staged") == 0 && c.of("pendingRecordings") == 0 &&
           c.of("recordingParts") == 0 && c.of("partAddressesSigned") == 0;
  }

  std::filesystem::path root;
  std::string database;
  std::unique_ptr<ServiceProcess> service;
  std::string token;
};

template <typename T>
std::string abandonedOutcome(const std::expected<T, ServiceError>& outcome) {
  if (outcome) return "ok";
  if (const auto* refused = std::get_if<ServiceRefused>(&outcome.error()))
    return std::to_string(refused->status) + " " + refused->code;
  return "failed";
}

TEST_P(AbandonedUploads, AnUploadLeftOpenGoesWithItsPartsAndBodiesOnceItsTimeIsWaitedOut) {
  startWith("\"uploadLifetimeSeconds\": 3");
  const AbandonedCounts before = counts();
  const Left left = leaveUploads();
  ASSERT_EQ(left.parts.size(), 2u);
  // The answers tell the moment each closes: three seconds after it was started.
  for (const Started* started : {&left.single, &left.recording}) {
    EXPECT_TRUE(started->expiresAt) << started->body;
    if (!started->expiresAt) continue;
    EXPECT_GE(*started->expiresAt, started->askedFrom + std::chrono::seconds(3) - std::chrono::milliseconds(1));
    EXPECT_LE(*started->expiresAt, started->askedTo + std::chrono::seconds(3));
  }
  const AbandonedCounts open = counts();
  EXPECT_EQ(open.of("pendingUploads"), 1);
  EXPECT_EQ(open.of("staged"), 1);
  EXPECT_EQ(open.of("pendingRecordings"), 1);
  EXPECT_EQ(open.of("recordingParts"), 2);
  EXPECT_EQ(open.of("partAddressesSigned"), 2);
  EXPECT_EQ(open.bodies, before.bodies + 4) << "the details stored, the staged body and two parts";

  // The rows go with the sweep's commit, the bodies once that commit is on the disk.
  const AbandonedCounts after =
      pollUntil([&](const AbandonedCounts& c) { return abandonedNone(c) && c.bodies == before.bodies + 1; });
  EXPECT_TRUE(abandonedNone(after));
  EXPECT_EQ(after.bodies, before.bodies + 1) << "only the details stored stay";
  EXPECT_EQ(after.of("objects"), open.of("objects"));

  // What a client still sends for them is refused as no longer open.
  auto& objects = service->client().objects();
  auto& recordings = service->client().recordings();
  struct Case {
    const char* what;
    std::string outcome;
    const char* expected;
  } cases[] = {
      {"the single upload's commit", abandonedOutcome(objects.commitUpload(token, *left.single.uploadID)),
       "400 sync.upload_missing"},
      {"the single upload's body put again",
       abandonedOutcome(objects.putObject(base::bytesOf("fives"), left.single.url)), "403 storage.refused"},
      {"the recording's commit", abandonedOutcome(objects.commitUpload(token, *left.recording.uploadID)),
       "400 sync.upload_missing"},
      {"the recording's parts asked", abandonedOutcome(recordings.uploadedParts(token, *left.recording.uploadID)),
       "400 sync.upload_missing"},
      {"more part addresses", abandonedOutcome(recordings.partAddresses(token, *left.recording.uploadID, 1, 1)),
       "400 sync.upload_missing"},
      {"a part put again", abandonedOutcome(recordings.putPart(base::Bytes(48, 2), left.parts[1].url)),
       "403 storage.refused"},
      {"the recording aborted", abandonedOutcome(recordings.abortUpload(token, *left.recording.uploadID)),
       "404 request.not_found"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.outcome, c.expected) << c.what;
  const AbandonedCounts refused = counts();
  EXPECT_TRUE(abandonedNone(refused));
  EXPECT_EQ(refused.bodies, after.bodies) << "nothing put after its time was kept";
}

TEST_P(AbandonedUploads, AStartSweepsWhatRanOutOnTheClockWhileItWasStopped) {
  // Long enough for the uploads to be left while it runs, short enough to run out while it is stopped.
  startWith("\"uploadLifetimeSeconds\": 5");
  const AbandonedCounts before = counts();
  const Left left = leaveUploads();
  ASSERT_EQ(left.parts.size(), 2u);
  ASSERT_TRUE(left.recording.expiresAt && left.single.expiresAt);
  const AbandonedCounts open = counts();
  ASSERT_EQ(open.of("pendingRecordings"), 1) << "left before its time";
  ASSERT_EQ(open.of("pendingUploads"), 1);
  ASSERT_EQ(open.bodies, before.bodies + 4);
  ASSERT_EQ(service->stop(), 0);

  // Stopped until the clock passes the later of the two moments.
  const auto closes = std::max(*left.recording.expiresAt, *left.single.expiresAt);
  while (std::chrono::system_clock::now() <= closes) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(service->start()) << service->failure;
  const AbandonedCounts started = counts();
  EXPECT_TRUE(abandonedNone(started));
  EXPECT_EQ(started.bodies, before.bodies + 1) << "only the details stored stay";
  EXPECT_EQ(abandonedOutcome(service->client().recordings().uploadedParts(token, *left.recording.uploadID)),
            "400 sync.upload_missing");
}

TEST_P(AbandonedUploads, AQuotaRefusesWhatWouldPassItAndStoresNothingPastIt) {
  startWith("\"storageQuotaBytes\": 100");
  const auto first = base::UUID::random(), second = base::UUID::random();
  ASSERT_TRUE(storeDetails(first, std::string(60, 'a')));
  const AbandonedCounts within = counts();

  // Starts: 60 bytes held of 100.
  struct Case {
    const char* what;
    int size;
    int status;
  } cases[] = {
      {"41 bytes more passes the quota", 41, 413},
      {"40 bytes more fills it exactly", 40, 200},
      {"a first upload of a byte past everything an account may hold", 101, 413},
  };
  for (const auto& c : cases) {
    const auto started = startDetails(base::UUID::random(), c.size);
    EXPECT_EQ(started.status, c.status) << c.what << ": " << started.body;
    if (c.status == 413) {
      EXPECT_NE(started.body.find("\"sync.quota_exceeded\""), std::string::npos) << started.body;
    }
  }
  EXPECT_EQ(counts().of("pendingUploads"), 1) << "a refused start leaves nothing";

  // Within the quota writes go: a new version counts in place of the one it replaces.
  ASSERT_TRUE(storeDetails(second, std::string(40, 'b')));
  ASSERT_TRUE(storeDetails(first, std::string(60, 'c'), 1));
  // Two starts that each fit, and the second commit would pass it: that one stores nothing.
  auto& objects = service->client().objects();
  const auto third = base::UUID::random(), fourth = base::UUID::random();
  ASSERT_TRUE(storeDetails(second, std::string(10, 'd'), 2));  // 70 of 100 now
  const SyncUpload one{SyncObjectKind::details, third, third, abandonedNow(), abandonedNow(), "sealed", 1, 20, 0};
  const SyncUpload other{SyncObjectKind::details, fourth, fourth, abandonedNow(), abandonedNow(), "sealed", 1, 20, 0};
  auto a = objects.startUpload(token, one);
  auto b = objects.startUpload(token, other);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(objects.putObject(base::Bytes(20, 1), a->url));
  ASSERT_TRUE(objects.putObject(base::Bytes(20, 2), b->url));
  EXPECT_EQ(abandonedOutcome(objects.commitUpload(token, a->uploadID)), "ok");
  EXPECT_EQ(abandonedOutcome(objects.commitUpload(token, b->uploadID)), "413 sync.quota_exceeded");
  EXPECT_EQ(abandonedOutcome(objects.object(token, SyncObjectKind::details, fourth)), "404 request.not_found");
  const AbandonedCounts after = counts();
  EXPECT_EQ(after.of("objects"), within.of("objects") + 2);
  EXPECT_EQ(after.of("pendingUploads"), 1) << "the start of 40 bytes, left open";
  EXPECT_EQ(after.of("staged"), 0);

  // The quota holds across a restart: it is counted from what is stored.
  ASSERT_EQ(service->stop(), 0);
  ASSERT_TRUE(service->start()) << service->failure;
  EXPECT_EQ(startDetails(base::UUID::random(), 11).status, 413);
  EXPECT_EQ(startDetails(base::UUID::random(), 10).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Stores, AbandonedUploads,
                         ::testing::Values(AbandonedStore{"SQLite", false}, AbandonedStore{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service::testing
