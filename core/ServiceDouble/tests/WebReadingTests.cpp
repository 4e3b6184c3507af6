// The web side of the rules: a hand-over redeemed once within its life for a reading of its own
// account's record documents, a reading that opens no route of the account and ends, and the
// bounds on hand-overs, readings and redeems.

#include <gtest/gtest.h>

#include "core/ServiceDouble/tests/DataFixture.hpp"
#include "core/ServiceRules/RulesApprovals.hpp"
#include "core/ServiceRules/RulesRoutes.hpp"
#include "core/ServiceRules/RulesWebReading.hpp"
#include "core/ServiceRules/WebPageDocuments.hpp"

namespace tallowmere::testing {
namespace {

// The helpers build on one another: put() stores documents, handover() makes a code, reading()
// redeems one, and listed() reads through the token that gives. put() and listed() must agree on
// names, since listed() works out each document's expected bytes from its kind and its record's
// label.
class WebReadingTest : public DataTest {
 protected:
  void SetUp() override {
    ada = person("ada@example.com");
    bob = person("bob@example.com");
  }
  // Each code carries the same 48-byte sealed key and 12-byte nonce, which the redeem tests
  // compare with. A refusal fails the test but still returns "", so the caller goes on with a code
  // that was not made.
  std::string handover(const Person& by, const std::optional<base::UUID>& record = std::nullopt) {
    auto code = service->approvals().makeHandover(by.token, base::Bytes(48, 7), base::Bytes(12, 9), record);
    EXPECT_TRUE(code);
    return code.value_or("");
  }
  // Spends a fresh hand-over at each call, so two calls give two separate readings even for the
  // same person and record.
  std::string reading(const Person& by, const std::optional<base::UUID>& record = std::nullopt) {
    auto redeemed = service->web().redeem(handover(by, record));
    EXPECT_TRUE(redeemed);
    return redeemed ? redeemed->readingToken : "";
  }
  // What the reading lists, as "kind record" in the order given.
  std::vector<std::string> listed(const std::string& token) {
    auto rows = service->web().objects(token);
    // The refusal is put into words only when there is no value, as an error may be asked for only
    // then. After a refusal the loop below runs over an empty list.
    EXPECT_TRUE(rows) << (rows ? "" : refusalText(rows.error()));
    std::vector<std::string> out;
    for (const auto& row : rows.value_or(std::vector<SyncObjectRow>{})) {
      // put(ada, details, r1, "r1") stores "sealed details r1"; the label here becomes "details
      // r1", so "sealed " before it gives the same bytes. A record that is neither r1 nor r2 must
      // be stored under the name "other" for this to hold.
      out.push_back(std::string(base::toText(row.kind)) + " " +
                    (row.recordID == r1   ? "r1"
                     : row.recordID == r2 ? "r2"
                                          : "other"));
      // Each with an address that reads the document's own bytes.
      if (row.downloadURL) EXPECT_EQ(read(*row.downloadURL), bytes("sealed " + out.back()));
    }
    return out;
  }
  // Gives the stored revision, which a later tombstone has to name, or 0 with a failed expectation
  // when the store is refused.
  std::int64_t put(const Person& by, SyncObjectKind kind, const base::UUID& record, const std::string& name) {
    const auto text = "sealed " + std::string(base::toText(kind)) + " " + name;
    // An image gets an object ID of its own, while the other kinds reuse the record's ID. The
    // tombstone below relies on that when it passes one ID as both object and record. The declared
    // size is taken from the very text that is stored.
    auto revision =
        store(by, upload(kind, kind == SyncObjectKind::image ? base::UUID::random() : record, record, std::ssize(text)),
              bytes(text));
    EXPECT_TRUE(revision) << (revision ? "" : refusalText(revision.error()));
    return revision.value_or(0);
  }

  Person ada, bob;
  // Drawn anew for each test, since the test framework builds a fresh fixture object every time.
  base::UUID r1 = base::UUID::random(), r2 = base::UUID::random();
};

TEST_F(WebReadingTest, AHandoverIsRedeemedOnceWithinItsTenMinutesForWhatTheComputerLeft) {
  // Nothing is stored under this record, so the test shows the hand-over bringing its ID through
  // as given.
  const auto record = base::UUID::random();
  struct Case {
    const char* shows;
    double after;  // seconds from the making to the redeem
    int redeems;   // redeems before this one
    std::string outcome;
  };
  // The life includes its start and excludes its end: after 599 seconds the code still opens,
  // after exactly 600 it does not.
  const std::vector<Case> cases{
      {"at once", 0, 0, "ok"},
      {"a second time", 0, 1, "404 handover.unknown"},
      {"in its last second", 599, 0, "ok"},
      {"at its end", 600, 0, "404 handover.unknown"},
  };
  // Every case makes its own code, so the time earlier cases have added to the clock does not
  // count against it.
  for (const auto& c : cases) {
    const auto code = handover(ada, record);
    // The earlier redeems come before the clock moves, so in the second case the code is refused
    // for being spent and not for its age.
    for (int i = 0; i < c.redeems; ++i) EXPECT_TRUE(service->web().redeem(code)) << c.shows;
    advance(c.after);
    const auto redeemed = service->web().redeem(code);
    EXPECT_EQ(outcomeText(redeemed), c.outcome) << c.shows;
    // A refused redeem has no value to look into, so its case ends here.
    if (!redeemed) continue;
    EXPECT_EQ(redeemed->accountID, ada.id) << c.shows;
    EXPECT_EQ(redeemed->sealedAccountKey, base::Bytes(48, 7)) << c.shows;
    EXPECT_EQ(redeemed->nonce, base::Bytes(12, 9)) << c.shows;
    EXPECT_EQ(redeemed->recordID, record) << c.shows;
    EXPECT_EQ(redeemed->readingToken.size(), 43u) << c.shows;
    // A reading's life counts from the redeem and not from the making of its hand-over: in the
    // case of 599 seconds, clock.now() has already moved by them.
    EXPECT_EQ(redeemed->expiresAt, clock.now() + RulesWebReading::readingLifetime) << c.shows;
  }
  // A code that was never made is refused in the same words as a spent or an ended one.
  EXPECT_EQ(outcomeText(service->web().redeem("never made")), "404 handover.unknown");
}

TEST_F(WebReadingTest, AReadingListsTheLiveDocumentsOfItsOwnAccountAndRecordUntilItsHalfHourEnds) {
  put(ada, SyncObjectKind::details, r1, "r1");
  put(ada, SyncObjectKind::transcript, r1, "r1");
  put(ada, SyncObjectKind::image, r1, "r1");
  put(ada, SyncObjectKind::details, r2, "r2");
  const auto gone = base::UUID::random();
  // The tombstone must name the revision it ends, so the one from the store is kept. Were the
  // record still listed, "details other" would show up in ada's list.
  const auto revision = put(ada, SyncObjectKind::details, gone, "other");
  ASSERT_TRUE(service->objects().tombstone(ada.token, SyncObjectKind::details, gone, gone, revision, nowText(),
                                           std::nullopt, {}));
  // A document of bob's, so that a list which overlooked the account would show one row too many.
  put(bob, SyncObjectKind::details, base::UUID::random(), "other");

  struct Case {
    const char* shows;
    std::string token;
    std::vector<std::string> listed;
  };
  // All three readings are made while this table is built, before the clock is moved below. Bob's
  // hand-over for ada's record is not refused; its reading just lists nothing.
  const std::vector<Case> cases{
      {"every record of the account, newest first, without images or what is deleted",
       reading(ada),
       {"details r2", "details r1", "transcript r1"}},
      {"the one record the hand-over named", reading(ada, r1), {"details r1", "transcript r1"}},
      {"another account's record named by a hand-over of one's own", reading(bob, r1), {}},
  };
  for (const auto& c : cases) {
    auto shown = listed(c.token);
    // Within one record the order of its documents is the table's.
    if (shown.size() == 3) std::sort(shown.begin() + 1, shown.end());
    // The sort leaves the first row where it was, so r2, stored last, is still checked to come
    // first.
    EXPECT_EQ(shown, c.listed) << c.shows;
  }
  const auto token = cases[0].token;
  // Goes to one second before the end, where the list is still whole; the further second lands on
  // the end itself, and there the reading is refused.
  advance(std::chrono::duration<double>(RulesWebReading::readingLifetime).count() - 1);
  EXPECT_EQ(listed(token).size(), 3u);
  advance(1);
  EXPECT_EQ(outcomeText(service->web().objects(token)), "401 web.reading_expired");
}

TEST_F(WebReadingTest, AReadingTokenOpensNoRouteOfTheAccountAndAnAccountTokenNoReading) {
  const auto token = reading(ada);
  EXPECT_EQ(outcomeText(service->approvals().devices(token)), "401 account.session_expired");
  EXPECT_EQ(outcomeText(service->objects().changes(token, 0, 10)), "401 account.session_expired");
  EXPECT_EQ(outcomeText(service->account().keys(token)), "401 account.session_expired");
  // A reading cannot make a hand-over, so it cannot be used to gain another reading past its own
  // end.
  EXPECT_EQ(outcomeText(service->approvals().makeHandover(token, base::Bytes(48), base::Bytes(12), std::nullopt)),
            "401 account.session_expired");
  EXPECT_EQ(outcomeText(service->objects().startUpload(token, details(r1, 10))), "401 account.session_expired");
  // The other way round: a token the account's routes accept is refused here, with the code of an
  // ended reading.
  EXPECT_EQ(outcomeText(service->web().objects(ada.token)), "401 web.reading_expired");
}

TEST_F(WebReadingTest, AnAccountHoldsSixteenHandoversAndSixteenReadingsTheOldestGoingFirst) {
  std::vector<std::string> codes;
  // Runs one past the bound, so 17 codes are made where 16 are kept.
  for (std::size_t i = 0; i <= RulesWebReading::mostHandoversPerAccount; ++i) {
    codes.push_back(handover(ada));
    // The second between them gives each code a time of its own, so which is the oldest is
    // settled. The 17 seconds in all stay far below ten minutes, so age cannot be why the first is
    // refused.
    advance(1);
  }
  const auto bobs = handover(bob);
  // The count covers both accounts: 16 of ada's 17 and the one of bob's, which pushed out none of
  // hers.
  EXPECT_EQ(service->approvals().handovers().size(), RulesWebReading::mostHandoversPerAccount + 1);
  EXPECT_EQ(outcomeText(service->web().redeem(codes.front())), "404 handover.unknown");
  EXPECT_EQ(outcomeText(service->web().redeem(codes[1])), "ok");
  EXPECT_EQ(outcomeText(service->web().redeem(bobs)), "ok");

  std::vector<std::string> readings;
  // Each turn makes a hand-over and spends it at once. Ada still has 15 unspent ones from above,
  // so the new one fits as the sixteenth.
  for (std::size_t i = 0; i <= RulesWebReading::mostReadingsPerAccount; ++i) {
    readings.push_back(reading(ada));
    advance(1);
  }
  // Redeeming codes[1] already opened a reading for ada, so these 17 bring her to 18. That one and
  // readings.front() are gone, which leaves readings[1] as the oldest of the 16 kept.
  EXPECT_EQ(outcomeText(service->web().objects(readings.front())), "401 web.reading_expired");
  EXPECT_EQ(outcomeText(service->web().objects(readings[1])), "ok");
  EXPECT_EQ(outcomeText(service->web().objects(readings.back())), "ok");
}

// Through the routes, as a browser reaches them: the page, the redeem and its bounds.
class WebRoutesTest : public WebReadingTest {
 protected:
  // Hands the request straight to the routes, with no socket between. The peer address is set by
  // hand because the bound on redeems counts by it; left out, it is empty.
  RulesHttpAnswer serve(std::string method, std::string path, std::string body = "",
                        std::optional<std::string> token = std::nullopt, std::string peer = "") {
    RulesHttpRequest request{std::move(method), std::move(path), std::move(token), std::nullopt, base::bytesOf(body)};
    request.peerAddress = std::move(peer);
    return serveRulesRequest(*service, request);
  }
  // The code is joined into the JSON without escaping, so it must hold no quote or backslash.
  static std::string redeemBody(const std::string& code) { return R"({"code":")" + code + R"("})"; }
};

TEST_F(WebRoutesTest, ThePageIsOneFixedDocumentAtItsOwnAddressAndNothingElseUnderWeb) {
  struct Case {
    std::string method;
    std::string path;
    int status;
    std::string_view document;
  };
  // The same page answers with and without the last slash. Every refusal here, whether 404 or 405,
  // has the one fixed document as its body.
  const std::vector<Case> cases{
      {"GET", "/web/from-linux", 200, WebPage::page},
      {"GET", "/web/from-linux/", 200, WebPage::page},
      {"GET", "/web/page.js", 200, WebPage::script},
      {"GET", "/web/page.css", 200, WebPage::style},
      {"GET", "/web", 404, WebPage::notAHandover},
      {"GET", "/web/from-mac", 404, WebPage::notAHandover},
      {"GET", "/web/%3Cscript%3E", 404, WebPage::notAHandover},
      {"POST", "/web/from-linux", 405, WebPage::notAHandover},
  };
  for (const auto& c : cases) {
    const auto answer = serve(c.method, c.path);
    EXPECT_EQ(answer.status, c.status) << c.path;
    // Comparing the whole body also shows that nothing of the asked path is repeated in it, as the
    // case with the encoded script tag would reveal.
    EXPECT_EQ(base::textOf(answer.body), c.document) << c.path;
    // The headers are checked on refusals as well as on pages. at() throws if its header is
    // missing, which fails the test too.
    EXPECT_EQ(answer.headers.count("Content-Security-Policy"), 1u) << c.path;
    EXPECT_EQ(answer.headers.at("Cache-Control"), "no-store") << c.path;
  }
  // The page may hold no inline script or style and no full web address. "<script>" is looked for
  // without attributes, so a tag that names a source file passes.
  for (const char* inline_ : {"<script>", "onload=", "http://", "https://", "style=", "innerHTML"}) {
    EXPECT_EQ(WebPage::page.find(inline_), std::string_view::npos) << inline_;
    EXPECT_EQ(WebPage::script.find(inline_), std::string_view::npos) << inline_;
  }
}

TEST_F(WebRoutesTest, TheRedeemAnswersTheSealedKeyAndAReadingOnceAndIsBoundedByAddress) {
  const auto code = handover(ada);
  const auto redeemed = serve("POST", "/v1/web/redeem", redeemBody(code), std::nullopt, "10.0.0.1");
  ASSERT_EQ(redeemed.status, 200) << base::textOf(redeemed.body);
  const auto text = base::textOf(redeemed.body);
  // Each member is looked for on its own, so this test does not depend on the order of the keys.
  for (const auto& member : {R"("accountId":")" + Wire::idText(ada.id) + R"(")",
                             R"("sealedAccountKey":")" + Wire::base64url(base::Bytes(48, 7)) + R"(")",
                             R"("nonce":")" + Wire::base64url(base::Bytes(12, 9)) + R"(")"})
    EXPECT_NE(text.find(member), std::string::npos) << member << " in " << text;
  EXPECT_EQ(redeemed.headers.at("Cache-Control"), "no-store");
  const auto parsed = marlowgate::JSONValue::parse(text);
  ASSERT_TRUE(parsed && parsed->member("token") && parsed->member("token")->string());
  // Points into parsed, which has to stay alive for as long as the token is used.
  const auto* token = parsed->member("token")->string();
  EXPECT_EQ(serve("GET", "/v1/web/objects", "", *token).status, 200);
  EXPECT_EQ(serve("GET", "/v1/web/objects", "", ada.token).status, 401);
  // Sent without a peer address, so it does not use up a try of 10.0.0.1.
  EXPECT_EQ(serve("POST", "/v1/web/redeem", R"({"cod":"x"})").status, 400);
  // Nothing of the code reaches the request log: only the route.
  for (const auto& logged : service->requests()) {
    EXPECT_EQ(logged.path.find(code), std::string::npos) << logged.path;
    EXPECT_EQ(base::textOf(logged.body).find(code), std::string::npos) << logged.path;
  }

  // One address may try so many an hour, spent or not; another address is still heard.
  for (std::size_t i = 1; i < RulesWebReading::redeemsPerAddress; ++i)
    ASSERT_EQ(serve("POST", "/v1/web/redeem", redeemBody(code), std::nullopt, "10.0.0.1").status, 404) << i;
  // The address has now used all its tries. The code is fresh and would otherwise open, so the
  // refusal can come only from the bound.
  const auto refused = serve("POST", "/v1/web/redeem", redeemBody(handover(ada)), std::nullopt, "10.0.0.1");
  EXPECT_EQ(refused.status, 429);
  // The clock has not moved in this test, so the whole hour is still to wait.
  EXPECT_EQ(refused.retryAfterSeconds, 3600);
  EXPECT_EQ(serve("POST", "/v1/web/redeem", redeemBody(handover(ada)), std::nullopt, "10.0.0.2").status, 200);
}

}  // namespace
}  // namespace tallowmere::testing
