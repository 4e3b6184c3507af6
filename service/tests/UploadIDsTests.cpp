// Upload ids come in the order their starts were answered, single uploads and recordings alike and
// across a restart, so that the store adds each upload's rows at the end of its index: every id
// sorts after the ones answered before it, as bytes and as the text the store keys its rows by,
// and carries the millisecond it was made in (a time-ordered UUID, version 7). On each store.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/Service/Wire.hpp"
#include "service/tests/ServiceOnEachStore.hpp"
#include "service/tests/ServiceProcess.hpp"
#include "testsupport/TemporaryFolder.hpp"

namespace tallowmere::service::testing {
namespace {

const ServiceDevice orderedLaptop{*base::UUID::fromText("71111111-2222-4333-8444-555555555555"), "linux", std::nullopt,
                                  std::nullopt, "Framework 13"};

std::string orderedNow() { return Wire::momentText(std::chrono::system_clock::now()); }

// The milliseconds since 1970 in an id's first six bytes.
std::int64_t millisOf(const base::UUID& id) {
  std::int64_t millis = 0;
  for (int i = 0; i < 6; ++i) millis = millis << 8 | id.bytes[static_cast<std::size_t>(i)];
  return millis;
}

std::int64_t millisAt(std::chrono::system_clock::time_point moment) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
}

class UploadIDs : public ::testing::TestWithParam<ServiceStoreKind> {
 protected:
  void SetUp() override {
    service = std::make_unique<ServiceProcess>(root.path() / "data");
    if (GetParam().postgres) {
      auto database = serveOnEmptiedDatabase(*service);
      ASSERT_TRUE(database) << database.error();
    }
    ASSERT_TRUE(service->start()) << service->failure;
    auto session = service->signUp("ada@example.org", base::bytesOf("first secret"), orderedLaptop, account);
    ASSERT_TRUE(session);
    token = session->accessToken;
    // A recording belongs to a record whose details are stored.
    auto& objects = service->client().objects();
    const auto details = base::bytesOf("sealed details");
    auto started = objects.startUpload(token, SyncUpload{SyncObjectKind::details, record, record, orderedNow(),
                                                         orderedNow(), "sealed", 1, std::ssize(details), 0});
    ASSERT_TRUE(started);
    ASSERT_TRUE(objects.putObject(details, started->url));
    ASSERT_TRUE(objects.commitUpload(token, started->uploadID));
  }
  void TearDown() override { service.reset(); }

  // A start as the client sends it, of a single upload or of a recording in parts, with the
  // milliseconds just before and after it was asked.
  struct Started {
    std::optional<base::UUID> id;
    std::int64_t askedFrom = 0, askedTo = 0;
  };
  Started start(bool recording) {
    Started started;
    started.askedFrom = millisAt(std::chrono::system_clock::now());
    if (recording) {
      auto id = service->client().recordings().startRecordingUpload(
          token, RecordingUpload{SyncObjectKind::audio, base::UUID::random(), record, orderedNow(), orderedNow(), "m4a",
                                 1, 252, 0, 100});
      if (id) started.id = *id;
    } else {
      const auto object = base::UUID::random();
      auto opened = service->client().objects().startUpload(
          token, SyncUpload{SyncObjectKind::details, object, object, orderedNow(), orderedNow(), "sealed", 1, 5, 0});
      if (opened) started.id = opened->uploadID;
    }
    started.askedTo = millisAt(std::chrono::system_clock::now());
    return started;
  }

  testsupport::TemporaryFolder root{"tallowmere-upload-ids"};
  std::unique_ptr<ServiceProcess> service;
  const base::UUID account = base::UUID::random();
  const base::UUID record = base::UUID::random();
  std::string token;
};

TEST_P(UploadIDs, EachStartsIdSortsAfterThoseAnsweredBeforeItAndCarriesItsMillisecond) {
  // Single uploads and recordings mixed, then more after a restart: the new process goes on after
  // the last.
  std::vector<Started> answered;
  for (int i = 0; i < 60; ++i) answered.push_back(start(i % 3 == 2));
  ASSERT_EQ(service->stop(), 0);
  ASSERT_TRUE(service->start()) << service->printed();
  for (int i = 0; i < 20; ++i) answered.push_back(start(i % 2 == 1));

  for (std::size_t i = 0; i < answered.size(); ++i) {
    const Started& one = answered[i];
    ASSERT_TRUE(one.id) << "start " << i;
    EXPECT_EQ(one.id->version(), 7) << one.id->text();
    EXPECT_EQ(one.id->bytes[8] >> 6, 2) << "the standard variant, " << one.id->text();
    EXPECT_GE(millisOf(*one.id), one.askedFrom) << one.id->text();
    EXPECT_LE(millisOf(*one.id), one.askedTo) << one.id->text();
    if (i == 0) continue;
    const base::UUID& before = *answered[i - 1].id;
    EXPECT_LT(before, *one.id) << "start " << i;
    EXPECT_LT(Wire::idText(before), Wire::idText(*one.id)) << "start " << i << ": the store's key order";
  }
  // Their random bits: no two ids alike past their time and counter.
  std::vector<std::string> tails;
  for (const Started& one : answered) tails.push_back(one.id->text().substr(19));
  std::ranges::sort(tails);
  EXPECT_EQ(std::ranges::adjacent_find(tails), tails.end());
}

INSTANTIATE_TEST_SUITE_P(OnEachStore, UploadIDs,
                         ::testing::Values(ServiceStoreKind{"SQLite", false}, ServiceStoreKind{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service::testing
