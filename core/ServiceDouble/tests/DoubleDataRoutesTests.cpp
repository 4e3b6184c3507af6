// How the front's data routes read paths, queries and ranges, and write one-shot faults.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/ServiceDouble/tests/DataFixture.hpp"
#include "core/ServiceRules/RulesRoutes.hpp"

namespace tallowmere::testing {
namespace {

// Hands the routes requests built in memory and compares status, body and any retry seconds as one
// line of text. Requests made through serve carry the same signed-up person's token, so the
// refusals here come from the path, query, range or knob under test. That person is set up anew
// for each test, which leaves her sign-up in the double's request log before the test body runs.
class DoubleDataRoutesTest : public DataTest {
 protected:
  Person ada = person("ada@example.com");

  RulesHttpAnswer serve(std::string method, std::string path, std::map<std::string, std::string> query = {},
                        std::optional<std::string> range = std::nullopt) {
    return serveRulesRequest(
        *service,
        RulesHttpRequest{
            std::move(method), std::move(path), ada.token, std::nullopt, {}, std::move(query), std::move(range)});
  }
  static std::string text(const RulesHttpAnswer& answer) {
    return std::to_string(answer.status) + " " + base::textOf(answer.body) +
           (answer.retryAfterSeconds ? " after " + std::to_string(*answer.retryAfterSeconds) : "");
  }
};

TEST_F(DoubleDataRoutesTest, PathsAndQueriesThatDoNotReadNeverReachTheDouble) {
  const std::string id = Wire::idText(base::UUID::random());
  // A path that does not read answers 404: an unknown kind, a bad id, a segment too many or a
  // method the path lacks. A known path whose query does not read answers 400, be it a missing
  // limit, a hexadecimal number or an empty value.
  struct Case {
    const char* method;
    std::string path;
    std::map<std::string, std::string> query;
    const char* answer;
  } cases[] = {
      {"GET", "/v1/objects/picture/" + id, {}, R"(404 {"code":"request.not_found"})"},
      {"GET", "/v1/objects/details/not-an-id", {}, R"(404 {"code":"request.not_found"})"},
      {"GET", "/v1/objects/details/" + id + "/extra", {}, R"(404 {"code":"request.not_found"})"},
      {"PATCH", "/v1/uploads/" + id, {}, R"(404 {"code":"request.not_found"})"},
      {"GET", "/v1/changes", {{"after", "0"}}, R"(400 {"code":"request.invalid"})"},
      {"GET", "/v1/changes", {{"after", "0x1"}, {"limit", "2"}}, R"(400 {"code":"request.invalid"})"},
      {"GET", "/v1/changes", {{"after", "-0"}, {"limit", ""}}, R"(400 {"code":"request.invalid"})"},
      {"GET", "/storage/a/b", {}, R"(404 {"code":"request.not_found"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(serve(c.method, c.path, c.query)), c.answer) << c.method << " " << c.path;
  // The log cannot simply be empty, since making the person already logged the two sign-up calls.
  EXPECT_TRUE(std::ranges::none_of(service->requests(), [](const auto& r) {
    return r.path != "/v1/sign-up/start" && r.path != "/v1/sign-up/complete";
  }));
  EXPECT_EQ(text(serve("GET", "/v1/changes", {{"after", "0"}, {"limit", "5"}})),
            R"(200 {"changes":[],"hasMore":false,"nextAfter":0})");
}

TEST_F(DoubleDataRoutesTest, ARangedReadTakesOnlyAByteRangeHeader) {
  const base::UUID record = base::UUID::random();
  // Each digit equals its own offset, so the expected text shows which bytes were read: 2-4 gives
  // 234, both ends included.
  storeDetails(ada, record, 0, "0123456789");
  service->serveAt("https://127.0.0.1:1/");
  const std::string address = *service->objects().object(ada.token, SyncObjectKind::details, record)->downloadURL;
  // The length cut off leaves out the slash that ends the served address, so the path keeps its
  // leading one.
  const std::string path = address.substr(std::string("https://127.0.0.1:1").size());
  // A header that is not one forward byte range with both ends answers 416. A well-formed range
  // running past the ten bytes answers 404 instead: 9-9 reads the last byte, 9-10 asks for one too
  // many.
  struct Case {
    std::optional<std::string> range;
    const char* answer;
  } cases[] = {
      {std::nullopt, "200 0123456789"},
      {"bytes=2-4", "206 234"},
      {"bytes=9-9", "206 9"},
      {"bytes=9-10", R"(404 {"code":"storage.not_found"})"},
      {"bytes=4-2", R"(416 {"code":"storage.range"})"},
      {"bytes=-3", R"(416 {"code":"storage.range"})"},
      {"bytes=1-2,4-5", R"(416 {"code":"storage.range"})"},
      {"items=1-2", R"(416 {"code":"storage.range"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(serve("GET", path, {}, c.range)), c.answer) << c.range.value_or("none");
}

TEST_F(DoubleDataRoutesTest, AOneShotFaultGoesOutWithItsStatusAndRetryAfter) {
  service->changeKnobs([](DoubleKnobs& knobs) {
    knobs.failsNextRequest = DoubleFault{{"GET", "/v1/changes"}, 503, "service.busy", 9};
  });
  const std::map<std::string, std::string> query{{"after", "0"}, {"limit", "5"}};
  EXPECT_EQ(text(serve("GET", "/v1/changes", query)), R"(503 {"code":"service.busy"} after 9)");
  EXPECT_EQ(serve("GET", "/v1/changes", query).status, 200);  // once only
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = true; });
  // The outage has its own code and no wait, and unlike the one-shot fault it is a plain switch.
  EXPECT_EQ(text(serve("GET", "/v1/changes", query)), R"(503 {"code":"service.unavailable"})");
}

}  // namespace
}  // namespace tallowmere::testing
