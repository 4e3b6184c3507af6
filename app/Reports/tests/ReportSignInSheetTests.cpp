// The report window's sign-in sheet over the program's account model and the service double: the
// draft follows the account through the report parts' view of it.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/Reports/ReportWindowController.hpp"
#include "app/Reports/tests/ReportViewParts.hpp"
#include "app/Reports/tests/ReportsFixture.hpp"
#include "app/UI/AccountField.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/App/AccountReports.hpp"
#include "core/Localization/Keys.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"

namespace reportwindowstest {

namespace L10n = tallowmere::L10n;

// Drives the sheet as a person would. A test first makes an account on the double and signs it
// out, then opens the report window, then types into the sheet's fields found by their
// identifiers. The fixture owns the double, so it can read the sign-up code that a person would
// get by mail.
class ReportSignInSheetTest : public ReportWindowsTest {
 protected:
  void configure(AppEnvironment& env) override {
    // The lambda holds its own copy of `clock` and not `this`, so the double reads the same time
    // as the rest of the fixture.
    fake = std::make_shared<tallowmere::FakeService>([clock = clock] { return clock->now(); });
    env.account.service = fake;
  }
  // The controller was handed a plain pointer to the model's account, so it has to go before the
  // model does.
  void closeAll() override { controller.reset(); }

  // An account made on the double, then ended on this computer: the person is signed out.
  void makeAccountAndSignOut() {
    auto& account = model->account();
    std::optional<tallowmere::AccountOutcome> outcome;
    account.startSignUp(email, password, password, [&](tallowmere::AccountOutcome got) { outcome = got; });
    drainUntil([&] { return outcome.has_value(); });
    ASSERT_EQ(outcome, tallowmere::AccountOutcome::done());
    // Without this reset the wait below would see the sign-up's outcome and end at once, before
    // the second call has answered.
    outcome.reset();
    // The code is there to be read because the assertion above made sure the sign-up was started.
    account.completeSignUp(*fake->account().latestCode(email), [&](tallowmere::AccountOutcome got) { outcome = got; });
    drainUntil([&] { return outcome.has_value(); });
    ASSERT_EQ(outcome, tallowmere::AccountOutcome::done());
    // Only this computer's session ends. The account stays on the double, which is why the same
    // address and password can sign in later.
    account.endLocally();
    main.drain();
  }
  void open() {
    models->reportsAccount = std::make_shared<tallowmere::AccountReports>(model->account().shared_from_this(), main);
    ReportWindowController::Services services;
    controller = std::make_unique<ReportWindowController>(models, &model->account(), look(), services);
    controller->makeAccount = [this] { ++madeAccounts; };
    controller->show();
    settle();
  }
  QWidget* sheet() { return partsOf(*controller).openSheet(); }
  template <typename W = QWidget>
  W* inSheet(const char* name) {
    return sheet()->findChild<W*>(name);
  }
  // The account field around the line edit that carries the identifier.
  tallowmere::app::AccountField* field(const char* name) {
    // The identifier sits on the inner line edit, so the search climbs its parents to the field
    // around it. A missing edit skips the loop and is reported by its name.
    auto* edit = inSheet<QLineEdit>(name);
    for (auto* up = edit ? edit->parentWidget() : nullptr; up; up = up->parentWidget())
      if (auto* found = dynamic_cast<tallowmere::app::AccountField*>(up)) return found;
    ADD_FAILURE() << name;
    return nullptr;
  }
  void typeInto(const char* name, const std::string& text) {
    field(name)->field().setText(QString::fromStdString(text));
    settle();
  }

  std::shared_ptr<tallowmere::FakeService> fake;
  std::unique_ptr<ReportWindowController> controller;
  const std::string email = "zoe@example.org";
  const std::string password = "correct horse battery";
  int madeAccounts = 0;
};

TEST_F(ReportSignInSheetTest, AWrongPasswordIsToldUnderItsFieldAndTheRightOneSignsInAndClosesTheSheet) {
  makeAccountAndSignOut();
  open();
  auto& window = *controller->window();
  ASSERT_NE(visible(window, "report.signedOut"), nullptr);
  auto* submit = visible<QPushButton>(window, "report.submit");
  ASSERT_EQ(submit->text().toStdString(), words(L10n::reportSignInToSubmit));
  submit->click();
  settle();
  ASSERT_NE(sheet(), nullptr);
  auto* signIn = inSheet<QPushButton>("report.signIn.continue");
  EXPECT_FALSE(signIn->isEnabled());
  typeInto("report.signIn.email", email);
  typeInto("report.signIn.password", " ");
  EXPECT_TRUE(signIn->isEnabled()) << "a space is a password";

  typeInto("report.signIn.password", "not the password");
  signIn->click();
  EXPECT_FALSE(signIn->isEnabled()) << "busy";
  EXPECT_TRUE(inSheet("report.makeAccount")->isHidden()) << "the busy line takes its place";
  // Either sign ends the wait. The click disabled the button, and a refusal empties the password,
  // so the button alone might stay disabled after the answer has come.
  ASSERT_TRUE(settleUntil([&] { return signIn->isEnabled() || field("report.signIn.password")->refused(); }));
  auto* passwordField = field("report.signIn.password");
  EXPECT_TRUE(passwordField->refused());
  EXPECT_EQ(passwordField->text().toStdString(), "") << "a wrong password is emptied";
  EXPECT_EQ(passwordField->under().text().toStdString(), words(L10n::accountPasswordWrong));
  EXPECT_EQ(field("report.signIn.email")->text().toStdString(), email);
  writeScreenshot(sheet()->grab().toImage(), "report-sign-in-refused");

  typeInto("report.signIn.password", password);
  // The refusal left the sheet and the address in place, so the right password alone is enough for
  // the second try.
  inSheet<QPushButton>("report.signIn.continue")->click();
  ASSERT_TRUE(settleUntil([&] { return sheet() == nullptr; }));
  EXPECT_TRUE(model->account().state().signedIn);
  EXPECT_EQ(visible(window, "report.signedOut"), nullptr) << "the form sees the account signed in";
  EXPECT_EQ(visible<QPushButton>(window, "report.submit")->text().toStdString(), words(L10n::reportSubmit));

  // Make account closes the sheet first, then asks the window's owner.
  model->account().endLocally();
  settle();
  // Signed out again, the same button opens the sheet once more instead of submitting.
  visible<QPushButton>(window, "report.submit")->click();
  settle();
  inSheet<QPushButton>("report.makeAccount")->click();
  settle();
  EXPECT_EQ(sheet(), nullptr);
  EXPECT_EQ(madeAccounts, 1);
}

}  // namespace reportwindowstest
