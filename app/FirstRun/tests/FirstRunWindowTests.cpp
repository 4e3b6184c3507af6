/*
 * Drives the real window with simulated keys and clicks against the model that the fixture
 * launches. makeWindow() replaces the window's outside contacts with recorders: opened addresses
 * go into a list, and each close is counted along with the acceptance state at that moment. The
 * tests then compare these records, the model and the visible widgets.
 */
#include <QLabel>
#include <QTest>

#include "app/FirstRun/FirstRunWindow.hpp"
#include "app/Shell/tests/QtApplication.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"
#include "packages/consent/ConsentLedger.hpp"

namespace appmodeltest {
namespace {

using tallowmere::app::FirstRunWindow;
using namespace tallowmere::app::testing;

class FirstRunWindowTest : public AppModelTest {
 protected:
  // Each test calls this first. The Qt application has to exist before any widget is constructed,
  // and the window's constructor already uses `model`, so launch() precedes it.
  void makeWindow() {
    qtApplication();
    launch();
    window = std::make_unique<FirstRunWindow>(
        model,
        // The shipped English words, so that the window's picture reads as a person sees it.
        FirstRunWindow::Words{.of =
                                  [](std::string_view key) {
                                    return QString::fromStdString(tallowmere::L10n::shippedEnglish().words(key));
                                  },
                              .changedSince = [](ConsentModel::Date) { return QString("changed since then"); }},
        "https://example.test", [this](const std::string& address) { opened.push_back(address); });
    // The window is also the connection's context, so the handler goes away with it.
    QObject::connect(window.get(), &FirstRunWindow::closed, window.get(), [this] {
      ++closes;
      // Sampled during the signal, since a look at the model after the close couldn't tell whether
      // the acceptance came before or after it. Each close overwrites the value.
      acceptedWhenClosed = model->termsAccepted();
    });
  }

  void TearDown() override {
    // As a member, the window would otherwise last until the fixture's destruction, after the base
    // class has torn down.
    window.reset();  // it holds the model
    AppModelTest::TearDown();
  }

  std::unique_ptr<FirstRunWindow> window;
  std::vector<std::string> opened;
  int closes = 0;
  bool acceptedWhenClosed = false;
};

TEST_F(FirstRunWindowTest, EscapeClosesWithoutRecordingAndReturnAgreesThenCloses) {
  makeWindow();
  window->showNear(std::nullopt);
  writeScreenshot(*window, "first-run-terms");
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(model->termsAccepted());

  // The same window is shown again after its first close, so the count goes from 1 to 2 rather
  // than starting over.
  window->showNear(std::nullopt);
  QTest::keyClick(window.get(), Qt::Key_Return);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(closes, 2);
  EXPECT_TRUE(acceptedWhenClosed) << "the acceptance is recorded before the window closes";
}

TEST_F(FirstRunWindowTest, TheLinksOpenTheLegalPagesOfTheSite) {
  makeWindow();
  window->showNear(std::nullopt);
  QTest::mouseClick(window->findChild<QWidget*>("terms.link.policy"), Qt::LeftButton);
  QTest::mouseClick(window->findChild<QWidget*>("terms.link.terms"), Qt::LeftButton);
  // Compares order as well as content: the policy was clicked first. The site given to
  // makeWindow() is the front part of both addresses.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.test/privacy/policy", "https://example.test/terms"}));
  window->close();
}

TEST_F(FirstRunWindowTest, TheChangedLineShowsOnlyAfterAnAcceptanceOfOlderTerms) {
  makeWindow();
  window->showNear(std::nullopt);
  auto* changed = window->findChild<QLabel*>("terms.changed");
  ASSERT_TRUE(changed);
  // A child of a hidden window also counts as not visible, so this check and the last one mean
  // something only while the window is open.
  EXPECT_FALSE(changed->isVisible()) << "never accepted: nothing changed";
  // Goes straight into the ledger instead of through the model, to leave an acceptance that isn't
  // of the current terms.
  ASSERT_TRUE(model->environment().consentLedger->record(marlowgate::TermsRecord{
      1, 3, "1.0", marlowgate::Timestamp::fromSeconds(1.7e9, 0).value(), marlowgate::Surface::linuxDesktop}));
  main.drain();
  window->showNear(std::nullopt);
  EXPECT_TRUE(changed->isVisible());
  EXPECT_EQ(changed->text(), "changed since then");
  writeScreenshot(*window, "first-run-terms-changed");
  model->acceptTerms();
  main.drain();
  // showNear() isn't called after acceptTerms(), so here the line can disappear only through the
  // window's own watch on consent.
  EXPECT_FALSE(changed->isVisible()) << "the current terms are accepted";
  window->close();
}

TEST_F(FirstRunWindowTest, BesideThePanelTheWindowStaysOnTheScreen) {
  makeWindow();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The panel leaves 100 pixels on its left, too few for a window whose text alone is 424 wide.
  window->showNear(QRect(screen.left() + 100, screen.top() + 40, 300, 400));
  EXPECT_TRUE(screen.contains(window->frameGeometry().topLeft())) << "a panel near the left edge pushes it in";
  window->close();
  window->showNear(std::nullopt);
  EXPECT_TRUE(screen.contains(window->frameGeometry()));
  window->close();
}

}  // namespace
}  // namespace appmodeltest
