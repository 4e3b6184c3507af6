// View on the Web in the library window over the running program, its web actions as the shell
// attaches them, on a service of the person's own: File ▸ View on the Web leaves the account key
// sealed with the service and opens that service's own web page, with the hand-over's code and
// one-time key in the address's fragment alone.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/Library/LibraryWindow.hpp"
#include "app/Library/tests/LiveLibraryWindowFixture.hpp"
#include "app/Shell/MainMenu.hpp"
#include "app/Shell/WebActions.hpp"
#include "base/Base64.hpp"
#include "core/Account/AESGCM.hpp"
#include "core/Account/LowerIDText.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/AccountWeb.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesApprovals.hpp"

namespace tallowmere::app::testing {
namespace {

// The address carries a port and ends in a slash, so the tests can check that both survive: the
// web base expects "/web" joined without a doubled slash, and the opened page is this text with
// "web/from-linux" appended.
const std::string ownWebEmail = "ines@example.org";
const std::string ownWebPassword = "correct horse battery";
const std::string ownServiceAddress = "https://records.example.org:8443/";

// A table over webBaseOf, which takes the service in use and the build's web application, if it
// has one. The second case gives both and expects the service's own address to win; the build's
// address is used only with the built-in service.
TEST(WebBase, OnOnesOwnServiceItIsThatServicesWebPageElseTheBuildsWebApplication) {
  using Kind = ServiceInUse::Kind;
  struct Case {
    const char* shows;
    ServiceInUse inUse;
    std::optional<std::string_view> built;
    std::optional<std::string> base;
  };
  const std::vector<Case> cases{
      {"one's own service", {Kind::own, ownServiceAddress}, std::nullopt, "https://records.example.org:8443/web"},
      {"one's own service in a build with a web application of its own",
       {Kind::own, ownServiceAddress},
       "https://web.example.com",
       "https://records.example.org:8443/web"},
      {"the build's service", {Kind::builtIn, std::nullopt}, "https://web.example.com", "https://web.example.com"},
      {"the build's service, and no web application", {Kind::builtIn, std::nullopt}, std::nullopt, std::nullopt},
      {"the double on this computer", {Kind::onThisComputer, std::nullopt}, std::nullopt, std::nullopt},
      {"an own service at an address that is no https",
       {Kind::own, "http://records.example.org/"},
       std::nullopt,
       std::nullopt},
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the rows after it; the row's text
  // names it in the failure.
  for (const auto& c : cases) EXPECT_EQ(webBaseOf(c.inUse, c.built), c.base) << c.shows;
}

// Runs a real library window and menu over the base fixture's model, with the account service
// played by a double. Addresses the program would open land in a list instead of on the desktop.
class ViewOnTheWebWindow : public LiveLibraryWindowTest {
 protected:
  // Names the double as the person's own service. SetUp reads serviceInUse back from the
  // environment to work out the web base, so the address is given in this one place.
  void adjust(AppEnvironment& env) override {
    env.account.service = fake;
    env.account.serviceInUse = ServiceInUse{ServiceInUse::Kind::own, ownServiceAddress};
    env.account.syncRunsOnItsOwn = false;
  }
  void SetUp() override {
    LiveLibraryWindowTest::SetUp();
    // A fatal failure in the base's SetUp returns only from that function; without this check the
    // lines below would go on with a model that may not be there.
    if (HasFatalFailure()) return;
    // As the shell composes it: the web base of the service in use, the desktop's opener (here
    // captured), and the window's web actions through the account.
    model->account().web().webBaseURL = webBaseOf(model->environment().account.serviceInUse, std::nullopt);
    model->account().openURL = [this](const std::string& address) { opened.push_back(address); };
    menu = MainMenu::make(
        {.of = [](std::string_view key) { return QString::fromStdString(Helpers::english().words(key)); },
         .withAppName = [](std::string_view key) { return QString::fromStdString(Helpers::english().words(key)); }},
        {});
    LibraryActions actions;
    actions.web = webActionsOf(*model);
    window = std::make_unique<LibraryWindow>(library, std::move(actions), Helpers::english(), Appearance{});
    window->follow(model->changeNotifier());
    window->resize(1200, 700);
    window->present(false);
    window->attachCommands(*menu);
    window->activateWindow();
    // The commands are tried on an active window. If it never becomes active, this fatal failure
    // in SetUp keeps the test body from running at all.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    pump();
  }
  // The window goes first because it is attached to the menu and follows the model's notifier; the
  // menu follows, and the base takes down the rest last.
  void TearDown() override {
    window.reset();
    menu.reset();
    LiveLibraryWindowTest::TearDown();
  }

  // Turns a call that answers through a callback into one that returns its answer, by running
  // events until the callback has filled the outcome. If no answer comes, it returns refused, so a
  // comparison with done fails instead of reading an empty optional.
  AccountOutcome awaitOutcome(const std::function<void(AccountModel::Done)>& start) {
    std::optional<AccountOutcome> outcome;
    start([&](AccountOutcome o) { outcome = o; });
    drainUntil([&] { return outcome.has_value(); });
    return outcome.value_or(AccountOutcome::of(AccountOutcome::Case::refused));
  }
  // Makes an account in two steps, with the code that the double issued for the email joining
  // them, then confirms the recovery key. Its ASSERTs leave only this function, so a caller must
  // check HasFatalFailure before going on.
  void signUp() {
    auto& account = model->account();
    ASSERT_EQ(awaitOutcome([&](auto done) { account.startSignUp(ownWebEmail, ownWebPassword, ownWebPassword, done); }),
              AccountOutcome::done());
    const auto code = fake->account().latestCode(ownWebEmail);
    ASSERT_TRUE(code);
    ASSERT_EQ(awaitOutcome([&](auto done) { account.completeSignUp(*code, done); }), AccountOutcome::done());
    account.recoveryKey().confirmRecoveryKeyKept();
    pump();
  }
  QAction* command(const char* name) const { return MainMenu::command(*menu, name); }

  // Made with the fixture object, before SetUp runs, so adjust finds it ready. The lambda holds
  // its own copy of the clock pointer, which keeps the service on the test's time.
  std::shared_ptr<FakeService> fake = std::make_shared<FakeService>([clock = clock] { return clock->now(); });
  std::unique_ptr<QMenuBar> menu;
  std::vector<std::string> opened;
};

// Takes the opened address apart and plays the receiving page's part: it finds the sealed key by
// the code, opens it with the key from the fragment, and compares the result with the key the
// account holds.
TEST_F(ViewOnTheWebWindow, FileViewOnTheWebOpensTheOwnServicesPageWithTheCodeAndKeyOnlyInTheFragment) {
  EXPECT_FALSE(command("viewOnWeb")->isEnabled()) << "signed out, there is no account key to hand over";
  signUp();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(command("viewOnWeb")->isEnabled());
  command("viewOnWeb")->trigger();
  drainUntil([&] { return !opened.empty(); });
  // One more turn of events after the first opening, so that a second one already queued would
  // show in the count below.
  pump();
  Helpers::writeScreenshot(window->grab().toImage(), "library-view-on-web-own-service");
  ASSERT_EQ(opened.size(), 1u);

  // The service's own page, with nothing but its path before the fragment.
  const std::string page = ownServiceAddress + "web/from-linux";
  const auto& address = opened.front();
  // The "#" must follow the path directly, which rules out a query. Browsers do not send the
  // fragment with the request, so the code and key stay out of it.
  ASSERT_TRUE(address.starts_with(page + "#")) << address;
  const auto fragment = address.substr(page.size() + 1);
  // The last dot parts the code from the key. URL-safe Base64 has no dot in its alphabet, so the
  // split holds even if the code has some: "ab.cd.KEY" gives "ab.cd" and "KEY".
  const auto dot = fragment.rfind('.');
  ASSERT_NE(dot, std::string::npos) << address;
  const auto code = fragment.substr(0, dot);
  const auto key = base::base64::decode(fragment.substr(dot + 1), base::base64::Alphabet::urlSafe);
  ASSERT_TRUE(key) << address;
  ASSERT_EQ(key->size(), 32u);

  // The code is the one the service keeps the sealed key under, and the key opens it to the
  // account's own key.
  const auto handovers = fake->approvals().handovers();
  // The service files a hand-over under the digest of its code, not the code itself, so the code
  // is digested before the lookup.
  const auto left = handovers.find(tokenDigest(code));
  ASSERT_NE(left, handovers.end()) << "the code is the service's";
  const auto accountID = *fake->account().accountID(ownWebEmail);
  EXPECT_EQ(left->second.accountID, accountID);
  EXPECT_EQ(left->second.recordID, std::nullopt) << "the menu opens the whole library";
  base::Bytes accountKey;
  // The sealed key is 48 bytes: 32 of ciphertext, as long as the account key, then the 16-byte GCM
  // tag. The label with the lower-case account ID must match what was used in sealing, or the tag
  // check fails; this ties the hand-over to one account.
  ASSERT_TRUE(AESGCM::openAppending(*key, left->second.nonce,
                                    base::bytesOf("tallowmere/handover/v1|" + lowerIDText(accountID)),
                                    base::ByteView(left->second.sealedAccountKey).first(32),
                                    base::ByteView(left->second.sealedAccountKey).last(16), accountKey));
  const auto held = model->account().accountKey();
  ASSERT_TRUE(held);
  EXPECT_EQ(accountKey, base::Bytes(held->bytes().begin(), held->bytes().end()));
}

}  // namespace
}  // namespace tallowmere::app::testing
