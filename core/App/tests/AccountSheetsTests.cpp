/*
 * Checks how the account sheets are chosen, presented and worded. The fixture counts two separate
 * signals: observers, told of a change of stored state, and the `routeChanged` event, which asks
 * for a presentation. The remaining tests need no sheets object: they call the functions that turn
 * a route into a sheet, a proof purpose or an owner check, and an outcome into its sentence. Most
 * of them walk a table of cases, so a new route or outcome needs its own row there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/MainQueue.hpp"
#include "core/App/AccountSheets.hpp"
#include "core/App/AccountWords.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"

namespace {

using namespace tallowmere;
using Route = AccountSheets::Route;
using C = Route::Case;
using Purpose = AccountSheets::ProofPurpose;

// The members are declared in the order they depend on each other: the sheets take the queue, and
// the observation writes to the counter. Destruction runs the other way, so both subscriptions end
// before the counter, the list and the sheets they use are gone.
class AccountSheetsTest : public ::testing::Test {
 protected:
  base::ManualMainQueue main_;
  AccountSheets sheets_{main_};
  std::vector<std::optional<Route>> presented_;
  int observed_ = 0;
  base::Observation observation_ = sheets_.observe([this] { ++observed_; });
  base::Observation heard_;

  void SetUp() override {
    heard_ = sheets_.routeChanged.listen([this](const std::optional<Route>& route) { presented_.push_back(route); });
  }
};

// The queue is drained after each step so that each count covers one call; two calls before one
// drain could not be told apart.
TEST_F(AccountSheetsTest, ShowingAlwaysAsksThePresentationButTellsObserversOnlyOfAChange) {
  sheets_.show(Route::of(C::signIn));
  main_.drain();
  EXPECT_EQ(observed_, 1);
  // The same route again: a fresh sheet is presented, yet the stored route did not change.
  sheets_.show(Route::of(C::signIn));
  main_.drain();
  EXPECT_EQ(observed_, 1);
  sheets_.show(std::nullopt);
  main_.drain();
  EXPECT_EQ(observed_, 2);
  // Three presentations stand against two observed changes: the second sign-in was presented
  // without being a change, and closing is presented as an empty route.
  EXPECT_EQ(presented_, (std::vector<std::optional<Route>>{Route::of(C::signIn), Route::of(C::signIn), std::nullopt}));
  EXPECT_EQ(sheets_.route(), std::nullopt);
}

// The counterpart of `show`: the route is stored and observers hear of it, but the presentation
// list stays empty.
TEST_F(AccountSheetsTest, SettingTheRouteStoresAndTellsButPresentsNothing) {
  sheets_.setRoute(Route::of(C::forgot));
  main_.drain();
  EXPECT_EQ(sheets_.route(), Route::of(C::forgot));
  EXPECT_EQ(observed_, 1);
  EXPECT_TRUE(presented_.empty());
}

// Storing the same address a second time leaves the count at 1, so observers are not woken for
// nothing.
TEST_F(AccountSheetsTest, TheAddressTypedInOneSheetIsObservedByTheNext) {
  sheets_.setEmail("ann@example.com");
  main_.drain();
  EXPECT_EQ(sheets_.email(), "ann@example.com");
  EXPECT_EQ(observed_, 1);
  sheets_.setEmail("ann@example.com");
  main_.drain();
  EXPECT_EQ(observed_, 1);
}

// The purpose takes part in the comparison only when the case is the password proof.
TEST(AccountRouteTest, PasswordProofsAreEqualByPurposeAndOtherRoutesByCase) {
  EXPECT_EQ(Route::provePassword(Purpose::make), Route::provePassword(Purpose::make));
  EXPECT_NE(Route::provePassword(Purpose::make), Route::provePassword(Purpose::show));
  // A purpose left over in another case does not make two routes differ.
  EXPECT_EQ((Route{C::signIn, Purpose::make}), (Route{C::signIn, Purpose::show}));
  EXPECT_NE(Route::of(C::signIn), Route::of(C::create));
}

TEST(AccountRouteTest, EachRouteOpensItsSheet) {
  struct Case {
    Route route;
    // Matters to the recovery key route alone among these rows: false opens the key sheet, true
    // puts the password proof first. The row for creating an account passes true and still gets
    // its own sheet.
    bool pendingNeedsProof;
    AccountSheetKind sheet;
    bool escapeCloses;
  };
  // Escape closes just the two deletion sheets here; the other rows expect it to do nothing.
  const Case cases[] = {
      {Route::provePassword(Purpose::show), false, AccountSheetKind::provePassword, false},
      {Route::of(C::create), true, AccountSheetKind::createDetails, false},
      {Route::of(C::recoveryKey), false, AccountSheetKind::createKey, false},
      {Route::of(C::recoveryKey), true, AccountSheetKind::provePassword, false},
      {Route::of(C::showKey), false, AccountSheetKind::showKey, false},
      {Route::of(C::makeKey), false, AccountSheetKind::makeKey, false},
      {Route::of(C::deleteAllData), false, AccountSheetKind::deleteAllData, true},
      {Route::of(C::recordingsSheet), false, AccountSheetKind::recordingsSync, false},
      {Route::of(C::signIn), false, AccountSheetKind::signIn, false},
      {Route::of(C::approve), false, AccountSheetKind::approval, false},
      {Route::of(C::forgot), false, AccountSheetKind::forgot, false},
      {Route::of(C::recoverWithKey), false, AccountSheetKind::newPasswordWithKey, false},
      {Route::of(C::resetByEmail), false, AccountSheetKind::newPasswordByEmail, false},
      {Route::of(C::enterKey), false, AccountSheetKind::enterKey, false},
      {Route::of(C::changePassword), false, AccountSheetKind::changePassword, false},
      {Route::of(C::deleteAccount), false, AccountSheetKind::deleteAccount, true},
  };
  for (const auto& each : cases) {
    // Prints the number of the route's case on a failure, since the loop would otherwise not say
    // which row broke.
    SCOPED_TRACE(static_cast<int>(each.route.what));
    EXPECT_EQ(sheetFor(each.route, each.pendingNeedsProof), each.sheet);
    EXPECT_EQ(escapeClosesSheet(each.route), each.escapeCloses);
  }
  // A recovery key route carries no purpose of its own, so the proof in front of it is for the
  // pending key; a password proof route hands back the purpose it was made with.
  EXPECT_EQ(proofPurposeFor(Route::of(C::recoveryKey)), Purpose::pending);
  EXPECT_EQ(proofPurposeFor(Route::provePassword(Purpose::make)), Purpose::make);
}

// A refusal ends the road to the password proof; a computer that has no way of asking its owner
// leaves the proof of the account password to stand in, and the proof knows why.
TEST(AccountRouteTest, TheOwnerChecksAnswerDecidesWhetherThePasswordProofFollows) {
  using Owner = AccountSheets::OwnerCheck;
  // An empty expectation means that no password proof follows.
  const std::pair<LoginAnswer, std::optional<Owner>> cases[] = {
      {LoginAnswer::confirmed, Owner::confirmed},
      {LoginAnswer::refused, std::nullopt},
      {LoginAnswer::noAuthority, Owner::noAuthority},
      {LoginAnswer::noAgent, Owner::noAgent},
  };
  for (const auto& [answer, expected] : cases) {
    SCOPED_TRACE(static_cast<int>(answer));
    EXPECT_EQ(ownerCheckAfter(answer), expected);
  }
  // The reason travels inside the route, and a route made without one counts as confirmed by the
  // owner.
  EXPECT_EQ(Route::provePassword(Purpose::show, Owner::noAgent).ownerCheck, Owner::noAgent);
  EXPECT_EQ(Route::provePassword(Purpose::show).ownerCheck, Owner::confirmed);
}

TEST(AccountWordsTest, EveryFailureHasItsSentenceAndSuccessNone) {
  using O = AccountOutcome::Case;
  const auto& strings = L10n::shippedEnglish();
  struct Case {
    std::optional<AccountOutcome> outcome;
    std::optional<std::string> sentence;
  };
  // Unreachable and refused share one sentence on purpose of this table, which is why the
  // uniqueness check further down lists only the first of them.
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {AccountOutcome::done(), std::nullopt},
      // The sentence names the least accepted length, not the count typed.
      {AccountOutcome::passwordTooShort(5), "Use at least 12 characters."},
      {AccountOutcome::of(O::codeWrong), "The code is wrong."},
      {AccountOutcome::of(O::unreachable), "The service cannot be reached. Please try again."},
      {AccountOutcome::of(O::refused), "The service cannot be reached. Please try again."},
  };
  for (const auto& each : cases) EXPECT_EQ(AccountWords::sentence(each.outcome, strings), each.sentence);

  // Every other failure reads as its own key's words: present, and unlike any other failure's.
  std::vector<std::string> seen;
  // Adding a failure that shares its words with another one here makes the count below fail.
  for (auto what : {O::passwordsDiffer, O::emailTaken, O::codeWrong, O::passwordWrong, O::currentPasswordWrong,
                    O::recoveryKeyWrong, O::tooManyAttempts, O::settingsRefused, O::disabled, O::unreachable}) {
    const auto sentence = AccountWords::sentence(AccountOutcome::of(what), strings);
    // Has to stop the test on an empty sentence, because the next lines dereference it.
    ASSERT_TRUE(sentence.has_value());
    EXPECT_EQ(sentence->find("account."), std::string::npos) << *sentence;  // words, not a key shown as itself
    // Counted before the sentence is added; the other way round each one would find itself.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), *sentence), 0) << *sentence;
    seen.push_back(*sentence);
  }
}

}  // namespace
