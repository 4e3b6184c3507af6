#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

#include "app/Settings/Account/AccountSheet.hpp"
#include "app/Settings/Account/AccountTab.hpp"
#include "app/Settings/tests/SettingsFixture.hpp"
#include "app/Settings/tests/SettingsViewParts.hpp"
#include "core/AccountModel/AccountApproval.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/App/AccountSheets.hpp"
#include "core/App/Clipboard.hpp"
#include "core/App/RecoveryKeyClipboard.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "platform/Network/ServiceChoice.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"

namespace accountviewstest {

using namespace settingstest;
using Route = tallowmere::AccountSheets::Route;
using Outcome = tallowmere::AccountOutcome;

inline const std::string roadEmail = "ada.lovelace@example.org";
inline const std::string roadPassword = "correct horse battery";

// A clipboard that remembers what it was given and whether it was marked as a secret.
class RememberingClipboard final : public tallowmere::Clipboard {
 public:
  std::int64_t changeCount() const override { return changes; }
  void writeConcealedText(const std::string& text) override {
    held = text;
    ++changes;
  }
  void clearContents() override {
    held.reset();
    ++changes;
  }
  std::optional<std::string> held;
  std::int64_t changes = 0;
};

// The settings window over the real application model, whose account talks to the service double
// through its HTTPS front on loopback with the program's own client.
class AccountViewsTest : public SettingsWindowTest {
 protected:
  void SetUp() override {
    SettingsWindowTest::SetUp();
    fake = std::make_shared<tallowmere::FakeService>([clock = clock] { return clock->now(); });
    fake->changeKnobs([this](tallowmere::DoubleKnobs& knobs) {
      knobs.codeSent = [this](const tallowmere::RulesSentCode& sent) {
        std::lock_guard guard(codesLock);
        codes.push_back(sent.code);
      };
    });
    front = std::make_unique<tallowmere::platform::DoubleFront>(fake);
    tallowmere::platform::CurlServiceTransport::Settings transport;
    transport.certificateAuthorities = front->certificateFile();
    service = tallowmere::platform::chooseServiceClient(front->address(),
                                                        tallowmere::AppInfo{"1.4", "140", "abc", false}, transport);
  }
  void TearDown() override {
    closeWindow();
    SettingsWindowTest::TearDown();
    // The client before the front, whose stop would wait out the keep-alive time (five seconds)
    // of each connection the client still kept open.
    service.reset();
    front.reset();
  }

  // The window, and the blocks it replaced while the account changed: those wait for a turn of an
  // event loop to be destroyed, and one still waiting (its timer running) would read the model
  // after a test let the model go. The tests turn no such loop, so they go here.
  void closeWindow() {
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void openAccountTab(SettingsWindow::Services services = {}) {
    if (syncLeftOn) tallowmere::platform::JSONFileStore(settingsFile).setBoolean(true, "syncOn");
    launchOnDisk();
    services.clipboard = tallowmere::RecoveryKeyClipboard::make(
        clipboard, [this](std::chrono::seconds, std::function<void()> action) { clears.push_back(std::move(action)); });
    services.signOutWait = signOutWait;
    open(std::move(services));
    window->select(SettingsTab::account);
    settle();
  }

  tallowmere::AccountModel& account() { return model->account(); }
  tallowmere::AccountSheets& sheets() { return partsOf(*window).accountSheets(); }

  std::string lastCode() {
    std::lock_guard guard(codesLock);
    return codes.empty() ? std::string{} : codes.back();
  }

  // A widget of the open sheet, by its identifier. A widget that is not there fails the test
  // that asked for it (thrown), never the whole shard through a null pointer.
  template <typename W = QWidget>
  W* inSheet(const char* name) {
    auto* sheet = partsOf(*window).accountSheet();
    if (!sheet) throw std::runtime_error(std::string("no sheet open, looking for ") + name);
    auto* found = sheet->findChild<W*>(name);
    if (!found) throw std::runtime_error(std::string("the open sheet has no ") + name);
    return found;
  }
  template <typename W = QWidget>
  W* inTab(const char* name) {
    auto* found = window->account().findChild<W*>(name);
    if (!found) throw std::runtime_error(std::string("the account tab has no ") + name);
    return found;
  }
  void type(const char* field, const std::string& text) {
    auto* edit = inSheet<QLineEdit>(field);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, QString::fromStdString(text));
    settle();
  }
  void pressInSheet(const char* button) {
    auto* found = inSheet<QAbstractButton>(button);
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->isEnabled()) << button;
    found->click();
    settle();
  }
  void pressInTab(const char* button) {
    auto* found = inTab<QAbstractButton>(button);
    ASSERT_NE(found, nullptr);
    found->click();
    settle();
  }
  void keyIntoSheet(Qt::Key key) {
    auto* sheetWindow = partsOf(*window).accountSheetWindow();
    ASSERT_NE(sheetWindow, nullptr);
    auto* target = QApplication::focusWidget() && sheetWindow->isAncestorOf(QApplication::focusWidget())
                       ? QApplication::focusWidget()
                       : static_cast<QWidget*>(sheetWindow);
    QTest::keyClick(target, key);
    settle();
  }
  // What the open sheet's last operation came to; none while it runs or before it ran.
  std::optional<Outcome> sheetOutcome() {
    auto* sheet = dynamic_cast<AccountSheet*>(partsOf(*window).accountSheet());
    if (!sheet || sheet->busy()) return std::nullopt;
    return sheet->outcome();
  }
  bool sheetRefused(Outcome::Case what) {
    const auto outcome = sheetOutcome();
    return outcome && outcome->what == what;
  }
  bool sheetOpen(Route route) { return sheets().route() == route && partsOf(*window).accountSheet() != nullptr; }
  bool noSheet() { return !sheets().route() && partsOf(*window).accountSheet() == nullptr; }

  // Signs a new account up through the model (for tests about what follows), the key confirmed.
  void signedUpThroughModel() {
    std::optional<Outcome> outcome;
    account().startSignUp(roadEmail, roadPassword, roadPassword, [&](Outcome o) { outcome = o; });
    ASSERT_TRUE(settleUntil([&] { return outcome.has_value(); }));
    ASSERT_EQ(outcome, Outcome::done());
    outcome.reset();
    account().completeSignUp(lastCode(), [&](Outcome o) { outcome = o; });
    ASSERT_TRUE(settleUntil([&] { return outcome.has_value(); }));
    ASSERT_EQ(outcome, Outcome::done());
    ASSERT_TRUE(settleUntil([&] { return partsOf(*window).accountSheet() != nullptr; })) << "the new key is shown";
    keptKey = account().recoveryKey().pendingRecoveryKey();
    account().recoveryKey().confirmRecoveryKeyKept();
    sheets().show(std::nullopt);
    settle();
  }

  // A signed-in tab asks the service for the account's computers as it opens and lists them a
  // moment later: its picture waits for the list, so that it is the same from run to run.
  void screenshotOfSignedInTab(const std::string& name) {
    ASSERT_TRUE(settleUntil([&] { return account().approval().devices().has_value(); }))
        << "the account's computers listed";
    screenshot(name);
  }

  void screenshotOfSheet(const std::string& name) {
    settle();
    auto* sheetWindow = partsOf(*window).accountSheetWindow();
    ASSERT_NE(sheetWindow, nullptr);
    sheetWindow->adjustSize();
    writeScreenshot(sheetWindow->grab().toImage(), name);
  }

  std::shared_ptr<tallowmere::FakeService> fake;
  std::unique_ptr<tallowmere::platform::DoubleFront> front;
  std::mutex codesLock;
  std::vector<std::string> codes;
  std::shared_ptr<RememberingClipboard> clipboard = std::make_shared<RememberingClipboard>();
  std::vector<std::function<void()>> clears;
  std::chrono::milliseconds signOutWait{5000};
  // Sync was left switched on by an earlier run (turning it on by hand answers the recordings question).
  bool syncLeftOn = false;
  std::optional<tallowmere::RecoveryKey> keptKey;
};

}  // namespace accountviewstest
