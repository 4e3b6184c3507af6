// A download address of the feed is kept nowhere by tallowmere-service: its token says which
// account's object, at which revision, until when, under an HMAC of the service's key. So it must
// open its own account's body and nothing else: two accounts whose objects stand at the same
// revision, and each address altered in every field, read through the program's front. On each
// store.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Service/Wire.hpp"
#include "service/tests/RawHttps.hpp"
#include "service/tests/ServiceOnEachStore.hpp"
#include "service/tests/ServiceProcess.hpp"
#include "testsupport/TemporaryFolder.hpp"

namespace tallowmere::service::testing {
namespace {

constexpr std::string_view downloadLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The token's 32 bytes, and back to its 43 letters.
std::vector<std::uint8_t> downloadBytes(const std::string& token) {
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
  int held = 0;
  for (char letter : token) {
    bits = (bits << 6) | static_cast<std::uint32_t>(downloadLetters.find(letter));
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> held));
    }
  }
  return bytes;
}

std::string downloadToken(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  std::uint32_t bits = 0;
  int held = 0;
  for (std::uint8_t byte : bytes) {
    bits = (bits << 8) | byte;
    held += 8;
    while (held >= 6) {
      held -= 6;
      text += downloadLetters[(bits >> held) & 63];
    }
  }
  if (held > 0) text += downloadLetters[(bits << (6 - held)) & 63];
  return text;
}

class DownloadAddresses : public ::testing::TestWithParam<ServiceStoreKind> {
 protected:
  void SetUp() override {
    service = std::make_unique<ServiceProcess>(folder.path() / "data");
    if (GetParam().postgres) {
      auto database = serveOnEmptiedDatabase(*service);
      ASSERT_TRUE(database) << database.error();
    }
    ASSERT_TRUE(service->start()) << service->failure;
  }

  // The account's one object, and the token of the download address its row was answered with.
  std::string storeOne(const std::string& email, const std::string& body) {
    const ServiceDevice device{base::UUID::random(), "linux", std::nullopt, std::nullopt, "Framework 13"};
    auto session = service->signUp(email, base::bytesOf("a secret"), device, base::UUID::random());
    EXPECT_TRUE(session);
    if (!session) return {};
    auto& objects = service->client().objects();
    const auto record = base::UUID::random();
    const auto now = Wire::momentText(std::chrono::system_clock::now());
    auto started = objects.startUpload(session->accessToken, SyncUpload{SyncObjectKind::details, record, record, now,
                                                                        now, "sealed", 1, std::ssize(body), 0});
    EXPECT_TRUE(started && objects.putObject(base::bytesOf(body), started->url) &&
                objects.commitUpload(session->accessToken, started->uploadID) == 1);
    auto row = objects.object(session->accessToken, SyncObjectKind::details, record);
    EXPECT_TRUE(row && row->downloadURL);
    if (!row || !row->downloadURL) return {};
    return row->downloadURL->substr(row->downloadURL->rfind('/') + 1);
  }

  RawAnswer read(const std::string& token) {
    return rawHttps(service->port(),
                    "GET /storage/" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
        .value_or(RawAnswer{});
  }

  testsupport::TemporaryFolder folder{"tallowmere-downloads"};
  std::unique_ptr<ServiceProcess> service;
};

TEST_P(DownloadAddresses, AnAddressOpensItsOwnAccountsBodyAndNoAlteredOneOpensAny) {
  const std::string adas = storeOne("ada@example.org", "Ada's sealed details");
  const std::string bobs = storeOne("bob@example.org", "Bob's sealed details");
  ASSERT_EQ(adas.size(), 43u);
  ASSERT_EQ(bobs.size(), 43u);
  EXPECT_EQ(read(adas), (RawAnswer{200, "Ada's sealed details"}));
  EXPECT_EQ(read(bobs), (RawAnswer{200, "Bob's sealed details"}));

  const auto ada = downloadBytes(adas), bob = downloadBytes(bobs);
  // Each object at revision 1: the two tokens differ in the account's number, the count and the HMAC.
  const auto with = [](std::vector<std::uint8_t> bytes, std::size_t from, const std::vector<std::uint8_t>& other) {
    for (std::size_t at = from; at < from + 3; ++at) bytes[at] = other[at];
    return downloadToken(bytes);
  };
  const auto flipped = [](std::vector<std::uint8_t> bytes, std::size_t at) {
    bytes[at] ^= 1;
    return downloadToken(bytes);
  };
  struct Case {
    const char* name;
    std::string token;
  } cases[] = {
      {"Ada's address with Bob's account", with(ada, 1, bob)},
      {"Bob's address with Ada's account", with(bob, 1, ada)},
      {"another revision", flipped(ada, 9)},
      {"a later end", flipped(ada, 14)},
      {"another count", flipped(ada, 19)},
      {"an HMAC of its own", flipped(ada, 25)},
      {"Bob's HMAC on Ada's fields",
       [&] {
         auto bytes = ada;
         std::copy(bob.begin() + 20, bob.end(), bytes.begin() + 20);
         return downloadToken(bytes);
       }()},
      {"its first byte changed", flipped(ada, 0)},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.token, adas) << c.name;
    EXPECT_EQ(read(c.token), (RawAnswer{404, R"({"code":"storage.not_found"})"})) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(OnEachStore, DownloadAddresses,
                         ::testing::Values(ServiceStoreKind{"SQLite", false}, ServiceStoreKind{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service::testing
