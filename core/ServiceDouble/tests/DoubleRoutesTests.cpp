// How the double's routes turn HTTP requests into calls and the double's answers into HTTP
// answers, without a network.

#include <gtest/gtest.h>

#include "core/Service/AccountWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/tests/DoubleFixture.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesRoutes.hpp"

namespace tallowmere::testing {
namespace {

// Passes requests straight to the routes and checks both sides of the translation: the HTTP answer
// that comes back and what the double logged or changed. Refusals made while reading a request are
// told from those of the double by its request log, which must not grow. The helpers build a
// request with an optional token and flatten an answer to one line, so a table can hold the whole
// expected answer.
class DoubleRoutesTest : public DoubleTest {
 protected:
  RulesHttpAnswer serve(std::string method, std::string path, std::string body = "",
                        std::optional<std::string> token = std::nullopt) {
    return serveRulesRequest(*service, RulesHttpRequest{std::move(method), std::move(path), std::move(token),
                                                        std::nullopt, base::bytesOf(body)});
  }
  static std::string text(const RulesHttpAnswer& answer) {
    return std::to_string(answer.status) + " " + base::textOf(answer.body) +
           (answer.retryAfterSeconds ? " after " + std::to_string(*answer.retryAfterSeconds) : "");
  }
};

TEST_F(DoubleRoutesTest, OnlyTheServicesRoutesAreServed) {
  // Method and path must both match. Sign-up start is served for POST but not for GET, and a
  // trailing slash makes the keys path a different one.
  for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{{"GET", "/v1/requests"},
                                                                                     {"POST", "/v1/knobs"},
                                                                                     {"GET", "/v1/sign-up/start"},
                                                                                     {"PATCH", "/v1/keys"},
                                                                                     {"GET", "/../etc/passwd"},
                                                                                     {"GET", "/v1/keys/"}})
    EXPECT_EQ(text(serve(method, path)), R"(404 {"code":"request.not_found"})") << method << " " << path;
  EXPECT_TRUE(service->requests().empty());
}

// A body that does not read as the call's request never reaches the double.
TEST_F(DoubleRoutesTest, AnUnreadableBodyIsRefusedBeforeTheDouble) {
  // The bodies go from no JSON at all, through the wrong shape, a missing member and a wrong type,
  // to well-formed JSON whose values do not read. The last one is a sign-in body, so it is sent to
  // the sessions route, where its members are the expected ones.
  for (const std::string body : {"", "[]", R"({"mail":"a@b"})", R"({"email":7})", "{not json",
                                 R"({"email":"a@b","signInSecret":"%%%","device":{"id":"x","kind":"linux"}})"})
    EXPECT_EQ(text(serve("POST", body.find("signInSecret") != std::string::npos ? "/v1/sessions" : "/v1/sign-up/start",
                         body)),
              R"(400 {"code":"request.invalid"})")
        << body;
  EXPECT_TRUE(service->requests().empty());
}

// Only an address the service could mail is read: a long or malformed one is refused before the
// double logs it, keeps it or sends (and so prints) a code for it.
TEST_F(DoubleRoutesTest, AnAddressNoMailCouldCarryIsRefusedBeforeTheDouble) {
  const std::string domain = "@example.org";
  // The domain part has 12 characters, so 242 letters bring the address to exactly 254. One letter
  // more, in the third case below, is refused.
  const std::string longest = std::string(254 - domain.size(), 'a') + domain;
  struct Case {
    std::string email;
    bool taken;
  };
  // The doubled backslashes put the JSON escapes \r\n into the body, so the address holds a real
  // line break once the body is read. A raw line break would make the JSON itself unreadable and
  // test something else.
  const Case cases[] = {
      {"a@b", true},
      {longest, true},
      {"a" + longest, false},
      {std::string(10 << 20, 'a') + domain, false},
      {"ada@example.org\\r\\nBcc: eve@example.org", false},
      {"ada lovelace@example.org", false},
      {"@example.org", false},
      {"ada@", false},
      {"ada.example.org", false},
  };
  std::vector<std::string> codesFor;
  service->changeKnobs(
      [&](DoubleKnobs& knobs) { knobs.codeSent = [&](const RulesSentCode& sent) { codesFor.push_back(sent.email); }; });
  for (const auto& c : cases) {
    // Taken before the three calls, so an unchanged size shows that none of them was logged.
    const std::size_t logged = service->requests().size();
    const std::string body = R"({"email":")" + c.email + R"("})";
    for (const char* path : {"/v1/sign-up/start", "/v1/password-reset/start", "/v1/sign-in/params"}) {
      const auto answer = serve("POST", path, body);
      // One address is over ten million letters long, so failure messages show just its start.
      const std::string shown = c.email.substr(0, 40);
      // A taken address has to get past the reading; what the route then answers is not judged
      // here.
      if (c.taken) {
        EXPECT_NE(answer.status, 400) << shown << " " << path;
      } else {
        EXPECT_EQ(text(answer), R"(400 {"code":"request.invalid"})") << shown << " " << path;
      }
    }
    if (!c.taken) {
      EXPECT_EQ(service->requests().size(), logged) << c.email.substr(0, 40);
    }
  }
  // Each taken address went to three routes but got one code: a reset for an address without an
  // account sends none.
  EXPECT_EQ(codesFor, (std::vector<std::string>{"a@b", longest}));
}

TEST_F(DoubleRoutesTest, RefusalsCarryTheirCodeAndWaitAndAnOutageIs503) {
  signUp("ada@example.com");
  // Encoding a proper sign-in request leaves the secret as the one thing wrong, so the attempts
  // count as failed sign-ins and not as unreadable bodies.
  const std::string wrong = base::textOf(*Wire::encode(Wire::signIn("ada@example.com", bytes("wrong"), device())));
  // Five failures are let through; the sixth attempt is the one told to wait.
  for (int failure = 0; failure < 5; ++failure) (void)serve("POST", "/v1/sessions", wrong);
  EXPECT_EQ(text(serve("POST", "/v1/sessions", wrong)), R"(429 {"code":"account.sign_in_refused"} after 2)");
  EXPECT_EQ(text(serve("GET", "/v1/keys")), R"(401 {"code":"account.session_expired"})");  // no token
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = true; });
  // The token belongs to nobody and would otherwise get 401, so the outage is answered ahead of
  // the token check.
  EXPECT_EQ(serve("GET", "/v1/keys", "", "token").status, 503);
}

TEST_F(DoubleRoutesTest, TheLogKeepsTheClientsOwnBytes) {
  // Members out of order and spaced: read alike, logged as sent.
  const std::string sent = R"({ "email" : "Ada@Example.com" })";
  auto answer = serve("POST", "/v1/sign-up/start", sent);
  EXPECT_EQ(answer.status, 200);
  EXPECT_TRUE(Wire::challengeAnswer(answer.body));
  EXPECT_EQ(base::textOf(service->requests().back().body), sent);
  // In process, the double logs its own encoding.
  (void)service->account().signUpStart("bob@example.com");
  EXPECT_EQ(base::textOf(service->requests().back().body), R"({"email":"bob@example.com"})");
}

TEST_F(DoubleRoutesTest, TheConfigurationAnswersByItsEntityTag) {
  EXPECT_EQ(serve("GET", "/v1/configuration").status, 404);
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.servedConfiguration = ServedConfiguration{bytes("env"), "v1"}; });
  EXPECT_EQ(text(serve("GET", "/v1/configuration")), "200 env");
  // Built by hand because serve leaves the fourth field, the tag the client already holds, empty.
  // The tag equals the served version, so the answer is 304 without a body.
  auto held = serveRulesRequest(*service, RulesHttpRequest{"GET", "/v1/configuration", std::nullopt, "v1", {}});
  EXPECT_EQ(held.status, 304);
  EXPECT_TRUE(held.body.empty());
}

TEST_F(DoubleRoutesTest, CallsWithoutAnAnswerBodyAnswer204) {
  auto session = signUp("ada@example.com");
  // The expected text ends in a space because text puts one before the body, and the body is
  // empty.
  EXPECT_EQ(text(serve("DELETE", "/v1/sessions/current", "", session.accessToken)), "204 ");
  EXPECT_EQ(service->account().liveSessions("ada@example.com"), 0);
}

// The scheme is matched with its capital letter, and an empty token counts as no token, so a bare
// "Bearer " is not looked up as a session.
TEST(DoubleRoutesBearer, OnlyABearerWithATokenCounts) {
  EXPECT_EQ(bearerTokenOf("Bearer abc"), "abc");
  EXPECT_EQ(bearerTokenOf("Bearer "), std::nullopt);
  EXPECT_EQ(bearerTokenOf("bearer abc"), std::nullopt);
  EXPECT_EQ(bearerTokenOf("Basic abc"), std::nullopt);
  EXPECT_EQ(bearerTokenOf(""), std::nullopt);
}

}  // namespace
}  // namespace tallowmere::testing
