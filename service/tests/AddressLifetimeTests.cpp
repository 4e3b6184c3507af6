// The storage addresses tallowmere-service signs live a day: an upload's address takes no bytes
// after it and a download's reads nothing, and the table lets the run-out ones go. The service is
// the program's own keeper and front in process, on a clock the test moves (no wait is slept).
#include <gtest/gtest.h>

#include <atomic>

#include "base/Files.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/SignedAddresses.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceFront/BoundedFront.hpp"
#include "service/Keeping/KeptService.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "service/tests/RawHttps.hpp"
#include "testsupport/LoopbackCertificate.hpp"

namespace tallowmere::service::testing {
namespace {

// The whole answer, status and body, that a download gives once its address has run out; both
// halves of the test below compare against it.
const RawAnswer readsNothing{404, R"({"code":"storage.not_found"})"};

// Builds the keeper, the front and a client, in that order, and signs one account up, so a test
// starts with a session. Account and object calls go through the typed client, while signed
// addresses are used by raw HTTPS, where the test sees the exact status and body.
class AddressLifetime : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-lifetime-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    auto store = SQLiteServiceStore::open(root / "data");
    ASSERT_TRUE(store) << store.error().reason;
    // Keeps the latest sent code for signUp to read. The lock is there because the sending happens
    // while a request is served, not on the test's own thread.
    auto opened = KeptService::open(std::move(*store), "https://127.0.0.1/", [this](const RulesSentCode& sent) {
      std::lock_guard held(lock);
      code = sent.code;
    });
    ASSERT_TRUE(opened) << opened.error();
    kept = std::move(*opened);
    // Reads now afresh at each call, so pass takes effect from the next request on. It is set
    // before the front exists, so no request is served on another clock.
    kept->rules().setClock([this] { return RulesMoment(std::chrono::milliseconds(now.load())); });
    // The front holds a bare pointer to the keeper, which must therefore outlive it; TearDown
    // destroys them in that order.
    front = std::make_unique<platform::BoundedFront>(
        [service = kept.get()](RulesHttpRequest request) { return service->serve(std::move(request)); },
        platform::BoundedFrontPlace{}, *base::files::readText(certificate.certificateFile()),
        *base::files::readText(certificate.keyFile()));
    // The port is known only once the front exists. The keeper was opened with an address that has
    // no port, so it is told the real one before the first request.
    address = "https://127.0.0.1:" + std::to_string(front->port()) + "/";
    kept->rules().serveAt(address);
    // The loopback certificate is given as its own authority, since the client's check of the
    // front would fail without it.
    platform::CurlServiceTransport::Settings trusting;
    trusting.certificateAuthorities = certificate.certificateFile();
    client = std::make_unique<HttpsServiceClient>(*ServiceEnvironment::configured(address), "1", "1",
                                                  std::make_shared<platform::CurlServiceTransport>(trusting));
    signUp();
  }
  // Runs even when an assertion stopped SetUp early, hence the test for kept. The front goes
  // before the keeper it calls, and the folder last, as the store lives in it.
  void TearDown() override {
    if (kept) kept->releaseHolds();
    front.reset();
    kept.reset();
    std::filesystem::remove_all(root);
  }

  void signUp() {
    auto challenge = client->account().signUpStart("ada@example.org");
    ASSERT_TRUE(challenge);
    SignUpRequest request;
    request.challengeID = *challenge;
    {
      std::lock_guard held(lock);
      request.code = code;
    }
    request.signInSecret = base::bytesOf("ada's secret");
    request.device = ServiceDevice{base::UUID::random(), "linux", std::nullopt, std::nullopt, std::nullopt};
    request.accountID = base::UUID::random();
    auto session = client->account().signUpComplete(request);
    ASSERT_TRUE(session);
    token = session->accessToken;
    refreshToken = session->refreshToken;
  }
  // The clock counts milliseconds, so one second adds 1000.
  void pass(std::chrono::seconds time) { now += std::chrono::duration_cast<std::chrono::milliseconds>(time).count(); }
  // A details upload of its own record started: its address and upload id.
  std::pair<std::string, base::UUID> startUpload(const base::UUID& record, std::size_t size) {
    // The record's moments come from the moved clock, not the system's, so they agree with the
    // time the service sees.
    const auto moment = Wire::momentText(RulesMoment(std::chrono::milliseconds(now.load())));
    auto started =
        client->objects().startUpload(token, SyncUpload{SyncObjectKind::details, record, record, moment, moment,
                                                        "sealed", 1, static_cast<std::int64_t>(size), 0});
    EXPECT_TRUE(started);
    return started ? std::pair{started->url, started->uploadID} : std::pair{std::string(), base::UUID()};
  }
  std::optional<RawAnswer> put(const std::string& url, const std::string& body) {
    return rawHttps(front->port(), "PUT " + url.substr(url.find("/storage/")) +
                                       " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: " +
                                       std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  std::optional<RawAnswer> get(const std::string& url) {
    return rawHttps(front->port(), "GET " + url.substr(url.find("/storage/")) +
                                       " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  }
  std::size_t addressesHeld() {
    std::size_t held = 0;
    kept->rules().withTables(
        [&](RulesTables&, RulesDataTables& data, RulesReportTables&) { held = data.signedAddresses.held(); });
    return held;
  }

  std::filesystem::path root;
  testsupport::LoopbackCertificate certificate;
  std::atomic<std::int64_t> now{1'900'000'000'000};
  std::mutex lock;
  std::string code;
  std::unique_ptr<KeptService> kept;
  std::unique_ptr<platform::BoundedFront> front;
  std::string address;
  std::unique_ptr<HttpsServiceClient> client;
  std::string token;
  std::string refreshToken;
};

TEST_F(AddressLifetime, AnAddressPastItsLifeIsRefusedOrReadsNothingAndTheRunOutOnesGo) {
  // A download address of a stored object, and an upload address not yet used.
  const auto stored = base::UUID::random();
  const auto [storedURL, storedUpload] = startUpload(stored, 5);
  // No answer at all becomes a default RawAnswer, which fails the comparison instead of
  // dereferencing an empty optional. The body has the 5 bytes that were declared.
  ASSERT_EQ(put(storedURL, "bytes").value_or(RawAnswer{}).status, 200);
  ASSERT_TRUE(client->objects().commitUpload(token, storedUpload));
  auto row = client->objects().object(token, SyncObjectKind::details, stored);
  ASSERT_TRUE(row && row->downloadURL);
  // Signed at the same clock reading as the download address above, so one passage of time fits
  // both.
  const auto unused = startUpload(base::UUID::random(), 5).first;

  struct Case {
    const char* name;
    std::chrono::seconds after;  // since they were signed
    int putStatus;
    RawAnswer read;
  } cases[] = {
      {"within their life", SignedAddresses::lifetime - std::chrono::seconds(1), 200, {200, "bytes"}},
      {"at its end", std::chrono::seconds(1), 403, readsNothing},
  };
  for (const auto& c : cases) {
    // The passages add up, so the order of the cases matters: the first leaves the clock one
    // second short of the lifetime, the second brings it to exactly the lifetime.
    pass(c.after);
    const auto putAnswer = put(unused, "later");
    ASSERT_TRUE(putAnswer) << c.name;
    EXPECT_EQ(putAnswer->status, c.putStatus) << c.name << " " << putAnswer->body;
    if (c.putStatus == 403) {
      EXPECT_EQ(putAnswer->body, R"({"code":"storage.refused"})") << c.name;
    }
    EXPECT_EQ(get(*row->downloadURL), std::optional(c.read)) << c.name;
  }

  // The table lets a chunk of addresses go once every one of it has run out: the first chunk is
  // filled in process, as many pages of the feed would fill it.
  kept->rules().withTables([&](RulesTables&, RulesDataTables& data, RulesReportTables&) {
    while (data.signedAddresses.size() < 4096) (void)data.signedAddresses.sign(RulesSigned{});
  });
  // The loop only tops the table up, so the two upload addresses signed earlier are among the
  // 4096. They have run out by now and are still held, because the rest of their chunk has not.
  ASSERT_EQ(addressesHeld(), 4096u);
  pass(SignedAddresses::lifetime);
  // Two lifetimes have passed since sign-up, so the session is renewed first; startUpload reads
  // the token member, which has to be replaced as well.
  auto refreshed = client->account().refresh(refreshToken);
  ASSERT_TRUE(refreshed);
  token = refreshed->accessToken;
  auto fresh = client->objects().object(token, SyncObjectKind::details, stored);
  ASSERT_TRUE(fresh && fresh->downloadURL);
  EXPECT_EQ(addressesHeld(), 4096u) << "a download address is kept nowhere";
  (void)startUpload(base::UUID::random(), 5);
  // Signing an upload address is what lets the old chunk go: 4096 were held just before it and 1
  // after.
  EXPECT_EQ(addressesHeld(), 1u) << "only the upload's address just signed";
  // The fresh address still reads although the table was emptied, and it shows the object is still
  // stored, so the old address reads nothing because of its age alone.
  EXPECT_EQ(get(*fresh->downloadURL), std::optional(RawAnswer{200, "bytes"}));
  EXPECT_EQ(get(*row->downloadURL), std::optional(readsNothing));
}

}  // namespace
}  // namespace tallowmere::service::testing
