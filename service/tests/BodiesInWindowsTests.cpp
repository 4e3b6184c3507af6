// A large stored body, kept and read back after a start on each store, comes out through the front
// whole and byte for byte: asked for whole, and asked for in ranges as a player reads a recording
// (across the windows the store reads it in, and to its last byte). Neither store holds it in memory
// to do so: each reads the stretch asked for from where it keeps it.
#include <gtest/gtest.h>

#include "core/Service/Wire.hpp"
#include "service/tests/ServiceOnEachStore.hpp"
#include "service/tests/ServiceProcess.hpp"
#include "testsupport/TemporaryFolder.hpp"

namespace tallowmere::service::testing {
namespace {

const ServiceDevice windowsLaptop{*base::UUID::fromText("51111111-2222-4333-8444-555555555555"), "linux", std::nullopt,
                                  std::nullopt, "Framework 13"};

// Bytes that differ from their neighbours and from those a window away, so that a stretch read
// from the wrong place never matches.
base::Bytes windowsPatterned(std::size_t size) {
  base::Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 131 + 7) ^ (i >> 13));
  return bytes;
}

class BodiesInWindows : public ::testing::TestWithParam<ServiceStoreKind> {
 protected:
  void SetUp() override {
    service = std::make_unique<ServiceProcess>(root.path() / "data");
    if (GetParam().postgres) {
      auto database = serveOnEmptiedDatabase(*service);
      ASSERT_TRUE(database) << database.error();
    }
    ASSERT_TRUE(service->start()) << service->failure;
    auto session = service->signUp("ada@example.org", base::bytesOf("first secret"), windowsLaptop, account);
    ASSERT_TRUE(session);
    token = session->accessToken;
  }
  void TearDown() override { service.reset(); }

  testsupport::TemporaryFolder root{"tallowmere-windows"};
  std::unique_ptr<ServiceProcess> service;
  const base::UUID account = base::UUID::random();
  std::string token;
};

TEST_P(BodiesInWindows, ALargeBodyKeptAcrossAStartIsServedWholeAndInRangesByteForByte) {
  // Twelve windows of a read from the database (1 MiB each) and a stretch more.
  const auto body = windowsPatterned((12 << 20) + 4099);
  // A picture: the largest single object there is.
  const auto record = base::UUID::random(), picture = base::UUID::random();
  const auto now = Wire::momentText(std::chrono::system_clock::now());
  auto& objects = service->client().objects();
  auto started = objects.startUpload(
      token, SyncUpload{SyncObjectKind::image, picture, record, now, now, "sealed", 1, std::ssize(body), 0});
  ASSERT_TRUE(started);
  ASSERT_TRUE(objects.putObject(body, started->url));
  ASSERT_TRUE(objects.commitUpload(token, started->uploadID));
  // Read back by a start that found it where the store keeps it, not from the upload's memory.
  ASSERT_EQ(service->stop(), 0);
  ASSERT_TRUE(service->start()) << service->printed();

  auto row = service->client().objects().object(token, SyncObjectKind::image, picture);
  ASSERT_TRUE(row && row->downloadURL);
  const std::string url = *row->downloadURL;
  auto whole = service->client().objects().getObject(url);
  ASSERT_TRUE(whole && *whole);
  EXPECT_TRUE(**whole == body) << "the whole body, " << (*whole)->size() << " bytes of " << body.size();

  struct Case {
    const char* what;
    std::int64_t lower, upper;
  };
  const auto end = std::ssize(body);
  const Case cases[] = {
      {"the first byte", 0, 1},
      {"the first window and one byte more", 0, (1 << 20) + 1},
      {"across a window's end", (5 << 20) - 17, (5 << 20) + 17},
      {"several windows from the middle of one", (3 << 20) + 1000, (7 << 20) + 3},
      {"the last stretch, shorter than a window", 12 << 20, end},
      {"the last byte", end - 1, end},
  };
  for (const auto& c : cases) {
    auto read = service->client().recordings().getRange(url, ByteRange{c.lower, c.upper});
    ASSERT_TRUE(read && *read) << c.what;
    EXPECT_TRUE(**read == base::Bytes(body.begin() + c.lower, body.begin() + c.upper)) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(OnEachStore, BodiesInWindows,
                         ::testing::Values(ServiceStoreKind{"SQLite", false}, ServiceStoreKind{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service::testing
