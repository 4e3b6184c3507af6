// A record whose row cannot be written (its text is not UTF-8, which JSON cannot carry) fails the
// commit of its group as a store that refuses it would: the requests waiting on that commit are
// answered 503, the record goes with the tables put back, and the requests after it are served.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/Files.hpp"
#include "platform/ServiceFront/BoundedFront.hpp"
#include "service/Keeping/KeptService.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "service/tests/RawHttps.hpp"
#include "testsupport/LoopbackCertificate.hpp"
#include "testsupport/TemporaryFolder.hpp"

namespace tallowmere::service {
namespace {

using testing::rawHttps;

// An account whose address the store cannot write, put in the tables to go with the next change.
void plantAccount(KeptService& kept, const std::string& email) {
  kept.rules().withTables([&](RulesTables& tables, RulesDataTables&, RulesReportTables&) {
    RulesAccount account;
    account.id = base::UUID::random();
    account.email = email;
    tables.accounts.emplace(email, account);
  });
}

TEST(UnwritableRows, FailTheirGroupsCommitWith503AndGoWhileTheServiceServesOn) {
  testsupport::TemporaryFolder folder{"unwritable-rows"};
  testsupport::LoopbackCertificate certificate;
  auto store = SQLiteServiceStore::open(folder.path() / "data");
  ASSERT_TRUE(store) << store.error().reason;
  auto opened = KeptService::open(std::move(*store), "https://127.0.0.1/", [](const RulesSentCode&) {});
  ASSERT_TRUE(opened) << opened.error();
  auto kept = std::move(*opened);
  platform::BoundedFront front(
      [service = kept.get()](RulesHttpRequest request) { return service->serve(std::move(request)); },
      platform::BoundedFrontPlace{}, *base::files::readText(certificate.certificateFile()),
      *base::files::readText(certificate.keyFile()));
  const auto signUp = [&](const std::string& email) {
    const std::string body = "{\"email\":\"" + email + "\"}";
    return rawHttps(front.port(),
                    "POST /v1/sign-up/start HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                    "Content-Type: application/json\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body);
  };
  // No request brings such an address (the front reads JSON, which is UTF-8): the test puts one in
  // the tables itself, to be taken with the next request's change.
  const std::string unwritable = "\xff\xfe@example.org";
  plantAccount(*kept, unwritable);

  const auto refused = signUp("ada@example.org");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503) << refused->body;
  EXPECT_NE(refused->body.find("service.unavailable"), std::string::npos) << refused->body;
  EXPECT_NE(kept->lastFailure().find("a row cannot be written"), std::string::npos) << kept->lastFailure();
  bool held = true;
  kept->rules().withTables([&](RulesTables& tables, RulesDataTables&, RulesReportTables&) {
    held = tables.accounts.rows().contains(unwritable);
  });
  EXPECT_FALSE(held) << "the record went with the tables put back";

  const auto served = signUp("grace@example.org");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status / 100, 2) << served->body;
  EXPECT_EQ(kept->lastFailure(), "");
  kept->releaseHolds();
}

// The front writes a refused request's reason to the log after `serve` returns, on that request's
// thread; a commit of another request that succeeds in between must not leave the line without it.
TEST(UnwritableRows, ARefusalKeepsItsReasonForItsThreadThoughALaterCommitSucceeds) {
  testsupport::TemporaryFolder folder{"unwritable-rows-reason"};
  auto store = SQLiteServiceStore::open(folder.path() / "data");
  ASSERT_TRUE(store) << store.error().reason;
  auto opened = KeptService::open(std::move(*store), "https://127.0.0.1/", [](const RulesSentCode&) {});
  ASSERT_TRUE(opened) << opened.error();
  auto kept = std::move(*opened);
  const auto signUp = [&](const std::string& email) {
    const std::string body = "{\"email\":\"" + email + "\"}";
    return kept->serve(RulesHttpRequest{"POST", "/v1/sign-up/start", std::nullopt, std::nullopt,
                                        base::Bytes(body.begin(), body.end())});
  };
  const std::string unwritable = "\xff\xfe@example.org";
  plantAccount(*kept, unwritable);

  EXPECT_EQ(signUp("ada@example.org").status, 503);
  int servedElsewhere = 0;
  std::thread([&] {
    servedElsewhere = signUp("grace@example.org").status;
    EXPECT_EQ(KeptService::refusedOnThisThreadBecause(), "") << "that thread's request was kept";
  }).join();
  EXPECT_EQ(servedElsewhere / 100, 2);
  EXPECT_NE(KeptService::refusedOnThisThreadBecause().find("a row cannot be written"), std::string::npos)
      << "why: \"" << KeptService::refusedOnThisThreadBecause() << "\"";
  EXPECT_EQ(signUp("grace.h@example.org").status / 100, 2);
  EXPECT_EQ(KeptService::refusedOnThisThreadBecause(), "") << "the next request on this thread was kept";
  kept->releaseHolds();
}

}  // namespace
}  // namespace tallowmere::service
