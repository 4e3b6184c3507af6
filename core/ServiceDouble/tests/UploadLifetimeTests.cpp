// Uploads not committed close a day after their start (their answers say when), are refused as no
// longer open from then on, and are swept with their staged bodies, parts and addresses; a storage
// quota refuses a start or commit that would pass it.

#include <gtest/gtest.h>

#include "core/Service/ObjectsWire.hpp"
#include "core/ServiceDouble/tests/DataFixture.hpp"
#include "core/ServiceRules/RulesObjects.hpp"
#include "core/ServiceRules/RulesRoutes.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere::testing {
namespace {

// Starts uploads of both kinds, a single body and a recording in parts, moves the clock and counts
// what the service still holds for them. SetUp commits one details object, so each test begins
// with a stored object and a remembered commit but nothing pending; the record it stores is the
// one the recordings name.
class UploadLifetimeTest : public DataTest {
 protected:
  Person ada = person("ada@example.com");
  const base::UUID record = base::UUID::random();

  void SetUp() override { storeDetails(ada, record); }

  // A recording of 252 bytes in parts of 100: 204 and 48 bytes.
  RecordingUpload recording(const base::UUID& file) const {
    return RecordingUpload{SyncObjectKind::audio, file, record, nowText(), nowText(), "m4a", 1, 252, 0, 100};
  }
  // "expiresAt" of a start answered by the front's route.
  std::string answeredExpiry(const std::string& path, const marlowgate::JSONObject& body) {
    // Goes through the HTTP route because the test is about the JSON a client receives. A body
    // that fails to encode is sent empty, and the refusal then shows up in the returned text.
    const auto answer = serveRulesRequest(
        *service, RulesHttpRequest{"POST", path, ada.token, std::nullopt, Wire::encode(body).value_or(base::Bytes{})});
    auto document = marlowgate::JSONValue::parse(base::textOf(answer.body));
    // Failures come back as text that can't equal a time, so the comparison in the test fails and
    // prints the reason.
    if (answer.status != 200 || !document || !document->object()) return "status " + std::to_string(answer.status);
    auto expires = document->object()->find("expiresAt");
    if (expires == document->object()->end() || !expires->second.string()) return "none";
    return *expires->second.string();
  }
  // What uploads hold before they are committed, compared as one value: uploads of a single body,
  // their staged bodies, recordings in parts, and the part addresses signed for them.
  struct Tables {
    std::size_t pendingUploads, staged, pendingRecordings, partAddresses;
    bool operator==(const Tables&) const = default;
  };
  Tables tables() {
    // One snapshot for all four counts, so they describe the same moment.
    const auto data = service->snapshot().data;
    return {data.pendingUploads.size(), data.staged.size(), data.pendingRecordings.size(),
            data.partAddressesSigned.size()};
  }
};

// The expected text is worked out before the starts; it matches exactly because the test's clock
// stands still until advance moves it.
TEST_F(UploadLifetimeTest, AStartAnswersTheMomentItClosesADayOn) {
  const std::string dayOn = nowText(86'400);
  const base::UUID object = base::UUID::random(), file = base::UUID::random();
  EXPECT_EQ(
      answeredExpiry("/v1/objects/details/" + Wire::idText(object) + "/uploads", Wire::uploadStart(details(object, 4))),
      dayOn);
  EXPECT_EQ(answeredExpiry("/v1/objects/audio/" + Wire::idText(file) + "/uploads",
                           Wire::recordingUploadStart(recording(file))),
            dayOn);
  // A new lifetime applies to the starts that follow it.
  service->objects().setUploadLifetime(std::chrono::seconds(90));
  EXPECT_EQ(
      answeredExpiry("/v1/objects/details/" + Wire::idText(object) + "/uploads", Wire::uploadStart(details(object, 4))),
      nowText(90));
}

// The lifetime's end is exclusive: at 599.999 seconds the uploads are open, at exactly 600 they
// are closed.
TEST_F(UploadLifetimeTest, AtItsMomentAnUploadIsNoLongerOpenAndGoesWithWhatItHeld) {
  // Ten minutes, within the session's life.
  service->objects().setUploadLifetime(std::chrono::seconds(600));
  auto single = service->objects().startUpload(ada.token, details(base::UUID::random(), 5));
  ASSERT_TRUE(single);
  ASSERT_TRUE(service->objects().putObject(bytes("fives"), single->url));
  auto parts = service->recordings().startRecordingUpload(ada.token, recording(base::UUID::random()));
  ASSERT_TRUE(parts);
  auto addresses = service->recordings().partAddresses(ada.token, *parts, 1, 2);
  ASSERT_TRUE(addresses);
  ASSERT_TRUE(service->recordings().putPart(base::Bytes(204, 1), (*addresses)[0].url));
  EXPECT_EQ(tables(), (Tables{1, 1, 1, 2}));

  // A millisecond before its moment it is open: what it holds is there still.
  advance(600 - 0.001);
  EXPECT_EQ(outcomeText(service->recordings().uploadedParts(ada.token, *parts)), "ok");
  EXPECT_EQ(tables(), (Tables{1, 1, 1, 2}));
  // One started later outlives them.
  auto later = service->objects().startUpload(ada.token, details(base::UUID::random(), 4));
  ASSERT_TRUE(later);
  // Brings the first two to exactly 600 seconds, while the later one has been open for a
  // millisecond.
  advance(0.001);

  // The calls run here, in the order written, while the table is being filled; the loop only
  // compares their results. What a closed upload answers depends on how it is reached: 403 through
  // a signed address, 400 through its id, and 404 when it is aborted.
  struct Case {
    const char* what;
    std::string outcome;
    const char* expected;
  } cases[] = {
      {"a part put", outcomeText(service->recordings().putPart(base::Bytes(48, 2), (*addresses)[1].url)),
       "403 storage.refused"},
      {"the single body put", outcomeText(service->objects().putObject(bytes("fives"), single->url)),
       "403 storage.refused"},
      {"the single commit", outcomeText(service->objects().commitUpload(ada.token, single->uploadID)),
       "400 sync.upload_missing"},
      {"the parts held", outcomeText(service->recordings().uploadedParts(ada.token, *parts)),
       "400 sync.upload_missing"},
      {"more addresses", outcomeText(service->recordings().partAddresses(ada.token, *parts, 2, 2)),
       "400 sync.upload_missing"},
      {"the recording's commit", outcomeText(service->objects().commitUpload(ada.token, *parts)),
       "400 sync.upload_missing"},
      {"the recording aborted", outcomeText(service->recordings().abortUpload(ada.token, *parts)),
       "404 request.not_found"},
      {"the later one's body put", outcomeText(service->objects().putObject(bytes("four"), later->url)), "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.outcome, c.expected) << c.what;
  // No sweep was called for: the calls above were enough to remove the closed uploads with all
  // they held.
  EXPECT_EQ(tables(), (Tables{1, 1, 0, 0})) << "only the later upload and its body";
  // The number goes up by one with each commit; the details stored in SetUp took 1.
  EXPECT_EQ(service->objects().commitUpload(ada.token, later->uploadID), 2);
}

// Nothing touches these uploads after the day has passed, so the sweep alone has to remove them.
// Each round leaves one single upload with its staged body and one recording with two signed
// addresses.
TEST_F(UploadLifetimeTest, TheSweepTakesUploadsNoOneAsksAboutAgain) {
  for (int i = 0; i < 3; ++i) {
    auto started = service->objects().startUpload(ada.token, details(base::UUID::random(), 5));
    ASSERT_TRUE(started);
    ASSERT_TRUE(service->objects().putObject(bytes("fives"), started->url));
    auto parts = service->recordings().startRecordingUpload(ada.token, recording(base::UUID::random()));
    ASSERT_TRUE(parts);
    ASSERT_TRUE(service->recordings().partAddresses(ada.token, *parts, 1, 2));
  }
  // Committed and aborted uploads leave no addresses behind.
  auto committed = service->recordings().startRecordingUpload(ada.token, recording(base::UUID::random()));
  ASSERT_TRUE(committed);
  auto addresses = service->recordings().partAddresses(ada.token, *committed, 1, 2);
  ASSERT_TRUE(addresses);
  ASSERT_TRUE(service->recordings().putPart(base::Bytes(204, 1), (*addresses)[0].url));
  ASSERT_TRUE(service->recordings().putPart(base::Bytes(48, 2), (*addresses)[1].url));
  ASSERT_TRUE(service->objects().commitUpload(ada.token, *committed));
  // Three rounds give 3, 3, 3 and 3 x 2 = 6; the committed recording adds nothing to any of them.
  EXPECT_EQ(tables(), (Tables{3, 3, 3, 6}));

  advance(86'400);
  // Takes no token, so it works however old the session is by now.
  service->objects().sweepExpiredUploads();
  EXPECT_EQ(tables(), (Tables{0, 0, 0, 0}));
}

// A client that lost the answer to a commit sends it again and must get the same number, not a
// second commit. That memory ends too: once it is gone, the id is answered like one that was never
// started.
TEST_F(UploadLifetimeTest, ACommitAnswersItsRetryForAsLongAsAnUploadLivesThenGoes) {
  service->objects().setUploadLifetime(std::chrono::seconds(600));
  auto single = service->objects().startUpload(ada.token, details(base::UUID::random(), 5));
  ASSERT_TRUE(single);
  ASSERT_TRUE(service->objects().putObject(bytes("fives"), single->url));
  auto parts = service->recordings().startRecordingUpload(ada.token, recording(base::UUID::random()));
  ASSERT_TRUE(parts);
  auto addresses = service->recordings().partAddresses(ada.token, *parts, 1, 2);
  ASSERT_TRUE(addresses);
  ASSERT_TRUE(service->recordings().putPart(base::Bytes(204, 1), (*addresses)[0].url));
  ASSERT_TRUE(service->recordings().putPart(base::Bytes(48, 2), (*addresses)[1].url));
  // Start and commit happen at the same clock reading here, so the 600 seconds end at the same
  // moment counted from either.
  EXPECT_EQ(service->objects().commitUpload(ada.token, single->uploadID), 2);
  EXPECT_EQ(service->objects().commitUpload(ada.token, *parts), 3);

  advance(600 - 0.001);
  EXPECT_EQ(service->objects().commitUpload(ada.token, single->uploadID), 2);
  EXPECT_EQ(service->objects().commitUpload(ada.token, *parts), 3);
  // With the details' commit of the start, under a day's lifetime.
  EXPECT_EQ(service->snapshot().data.committedUploads.size(), 3u);
  advance(0.001);
  EXPECT_EQ(outcomeText(service->objects().commitUpload(ada.token, single->uploadID)), "400 sync.upload_missing");
  EXPECT_EQ(outcomeText(service->objects().commitUpload(ada.token, *parts)), "400 sync.upload_missing");
  // Only the commit from SetUp is left. It was made before the lifetime was shortened and keeps
  // the day it was given, so a shorter setting does not reach back.
  EXPECT_EQ(service->snapshot().data.committedUploads.size(), 1u);
}

class StorageQuotaTest : public UploadLifetimeTest {
 protected:
  void SetUp() override {
    // Runs first, so the 7 bytes are stored before there is a quota; the sums in the tests below
    // start from them.
    UploadLifetimeTest::SetUp();  // "details": 7 bytes stored
    service->objects().setStorageQuota(300);
  }
};

// A start is measured as the bytes stored plus the new ones, less those of the version it
// replaces, and may reach the quota exactly. A new object of 293 makes 7 + 293 = 300 and goes, 294
// makes 301; a new version of the stored record replaces its 7, so it may take all 300 itself.
TEST_F(StorageQuotaTest, AStartPastTheQuotaIsRefusedAndOneWithinGoes) {
  struct Case {
    const char* what;
    SyncUpload upload;
    const char* expected;
  } cases[] = {
      {"a new object to one byte past", details(base::UUID::random(), 294), "413 sync.quota_exceeded"},
      {"a new object to the quota", details(base::UUID::random(), 293), "ok"},
      {"a new version in place of the 7 bytes", details(record, 300, 1), "ok"},
      {"a new version a byte past", details(record, 301, 1), "413 sync.quota_exceeded"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcomeText(service->objects().startUpload(ada.token, c.upload)), c.expected) << c.what;
  // 7 + 252 = 259 fits although the starts accepted above are still pending: a started upload
  // reserves no space.
  EXPECT_EQ(outcomeText(service->recordings().startRecordingUpload(ada.token, recording(base::UUID::random()))), "ok");
  storeDetails(ada, base::UUID::random(), 0, std::string(100, 'x'));  // 107 of 300
  EXPECT_EQ(outcomeText(service->recordings().startRecordingUpload(ada.token, recording(base::UUID::random()))),
            "413 sync.quota_exceeded")
      << "252 bytes more";
  // No value means no limit.
  service->objects().setStorageQuota(std::nullopt);
  EXPECT_EQ(outcomeText(service->objects().startUpload(ada.token, details(base::UUID::random(), 5'000'000))), "ok");
}

// Since starts reserve nothing, two that each fit can pass the quota together, so the commit has
// to measure again: 7 + 200 = 207 goes, and 207 + 200 = 407 is past 300.
TEST_F(StorageQuotaTest, ACommitThatWouldPassItStoresNothing) {
  const base::UUID first = base::UUID::random(), second = base::UUID::random();
  auto one = service->objects().startUpload(ada.token, details(first, 200));
  auto other = service->objects().startUpload(ada.token, details(second, 200));
  ASSERT_TRUE(one && other) << "each fits alone";
  ASSERT_TRUE(service->objects().putObject(base::Bytes(200, 1), one->url));
  ASSERT_TRUE(service->objects().putObject(base::Bytes(200, 2), other->url));
  EXPECT_EQ(outcomeText(service->objects().commitUpload(ada.token, one->uploadID)), "ok");
  EXPECT_EQ(outcomeText(service->objects().commitUpload(ada.token, other->uploadID)), "413 sync.quota_exceeded");
  EXPECT_FALSE(service->objects().snapshot(ada.email, SyncObjectKind::details, second));
  // The refused commit also drops its upload and staged body, so trying it again means starting
  // and sending it anew.
  EXPECT_EQ(tables(), (Tables{0, 0, 0, 0}));

  // A recording started within it and committed past it: its parts go.
  service->objects().setStorageQuota(470);  // 207 held: 252 fits now
  auto parts = service->recordings().startRecordingUpload(ada.token, recording(base::UUID::random()));
  ASSERT_TRUE(parts);
  auto addresses = service->recordings().partAddresses(ada.token, *parts, 1, 2);
  ASSERT_TRUE(addresses);
  ASSERT_TRUE(service->recordings().putPart(base::Bytes(204, 1), (*addresses)[0].url));
  ASSERT_TRUE(service->recordings().putPart(base::Bytes(48, 2), (*addresses)[1].url));
  // Uses up the room between start and commit: 207 + 252 = 459 was within 470, but 227 + 252 = 479
  // is not.
  storeDetails(ada, base::UUID::random(), 0, std::string(20, 'x'));  // 227 held
  EXPECT_EQ(outcomeText(service->objects().commitUpload(ada.token, *parts)), "413 sync.quota_exceeded");
  // The recording's signed addresses go with it, just as they do after a commit that succeeds.
  EXPECT_EQ(tables(), (Tables{0, 0, 0, 0}));
}

}  // namespace
}  // namespace tallowmere::testing
