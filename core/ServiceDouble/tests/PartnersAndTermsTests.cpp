// The account's terms as the double answers them, and the sealed partners file kept under a
// revision that two devices cannot overwrite unseen.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/ServiceDouble/tests/DataFixture.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"

namespace tallowmere::testing {
namespace {

// Checks two things kept per account and reached through service->shares(): the sealed partners
// file and the state of the terms. A write to the file names the revision it was based on; a match
// stores it under the next number, and anything else is a conflict that changes nothing. The terms
// are read through the same interface but changed from outside it, by seeding the account or
// accepting on the web.
class PartnersAndTermsTest : public DataTest {
 protected:
  Person ada = person("ada@example.com");
  static SealedBytes sealed(const std::string& text) { return SealedBytes{bytes(text), bytes("nonce")}; }
};

TEST_F(PartnersAndTermsTest, EachWriteMustNameTheRevisionItWasBasedOn) {
  EXPECT_EQ(service->shares().partners(ada.token), PartnersRow{});
  EXPECT_EQ(outcomeText(service->shares().writePartners(ada.token, sealed("first"), 1)), "409 partners.conflict");
  // The refused write left the row as empty as before.
  EXPECT_EQ(service->shares().partners(ada.token), PartnersRow{});
  // The bases trace the counter: 0 stores revision 1, a second 0 conflicts, 1 stores 2, a second 1
  // conflicts, and 2 stores 3. What remains is "file 2" at revision 3.
  struct Case {
    std::int64_t base;
    const char* outcome;
  } cases[] = {{0, "ok"}, {0, "409 partners.conflict"}, {1, "ok"}, {1, "409 partners.conflict"}, {2, "ok"}};
  for (const auto& c : cases)
    EXPECT_EQ(outcomeText(service->shares().writePartners(ada.token, sealed("file " + std::to_string(c.base)), c.base)),
              c.outcome)
        << c.base;
  EXPECT_EQ(service->shares().partners(ada.token), (PartnersRow{sealed("file 2"), 3}));
  // Another account's file is its own.
  const Person bob = person("bob@example.com");
  // An empty file still counts as a write and takes revision 1, and bob's counter runs apart from
  // ada's.
  EXPECT_EQ(service->shares().writePartners(bob.token, SealedBytes{}, 0), 1);
  EXPECT_EQ(service->shares().partners(bob.token), (PartnersRow{SealedBytes{}, 1}));
  EXPECT_EQ(service->shares().partners(ada.token)->revision, 3);
  // The feed's refusal knob does not reach the partners file.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.refusesEveryRevision = true; });
  EXPECT_EQ(service->shares().writePartners(ada.token, sealed("file 3"), 3), 4);
}

TEST_F(PartnersAndTermsTest, TwoDevicesWritingFromOneRevisionLeaveOneWinner) {
  ASSERT_EQ(service->shares().writePartners(ada.token, sealed("start"), 0), 1);
  std::atomic<int> won = 0;
  std::vector<std::thread> writers;
  for (int i = 0; i < 6; ++i)
    writers.emplace_back([&, i] {
      // All six name base 1, so the first to land moves the file to 2 and the other five no longer
      // match.
      if (service->shares().writePartners(ada.token, sealed("writer " + std::to_string(i)), 1)) ++won;
    });
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(won, 1);
  // Refused writes use up no revision, so the file stands at 2 and not at 7.
  EXPECT_EQ(service->shares().partners(ada.token)->revision, 2);
}

TEST_F(PartnersAndTermsTest, TermsAreRequiredOnlyOfAnAccountMadeThroughAShareUntilAcceptedOnTheWeb) {
  EXPECT_EQ(service->shares().accountTerms(ada.token),
            (AccountTerms{false, false, std::nullopt, std::nullopt, std::nullopt}));
  // This flag alone turns the requirement on; a moment ago the same account needed no terms.
  service->seed([&](RulesTables& tables, RulesDataTables&) { tables.accounts.at(ada.email).madeViaShare = true; });
  EXPECT_EQ(service->shares().accountTerms(ada.token)->required, true);
  service->account().acceptTermsOnTheWeb("ADA@example.com", 3, 4, clock.now());  // another letter case: nobody's
  EXPECT_EQ(service->shares().accountTerms(ada.token)->required, true);
  service->account().acceptTermsOnTheWeb(ada.email, 3, 4, clock.now());
  // Acceptance lifts the requirement and the answer now carries the 3, the 4 and the time passed
  // in, where it held no values before.
  EXPECT_EQ(service->shares().accountTerms(ada.token), (AccountTerms{false, true, 3, 4, clock.now()}));
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = true; });
  EXPECT_EQ(outcomeText(service->shares().accountTerms(ada.token)), "unreachable");
  // The call is logged even though the outage refused it.
  EXPECT_EQ(service->requests().back().path, "/v1/account/terms");
}

}  // namespace
}  // namespace tallowmere::testing
